#pragma once
// TBadFileCreator: keeps the source rows that failed in a comma-separated UTF-8 file (a BOM only
// when BadFileByteOrderMark is set, every value in double quotes, a NULL as nothing between the
// commas, CR LF line ends). The file is made on the first failed row; the earlier bad files at the
// same path move one number up then, never before: ".1" the newest, up to BadFilesKept of them.
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TDataReader;
class TTxtWriter;

class TBadFileCreator {
  public:
    TBadFileCreator();
    ~TBadFileCreator();
    TBadFileCreator(const TBadFileCreator&) = delete;
    TBadFileCreator& operator=(const TBadFileCreator&) = delete;

    // A new bad file for the item: nothing is written yet.
    void StartCreate();
    // After the reader opened: path, header flag and column names come from the reader.
    void Setup(TDataReader& reader);
    // Appends the reader's current row. A file that cannot be made or written is logged at error
    // level and kept in Error; the row loop goes on.
    void WriteRow();
    // Appends a row whose column i is value(i), nullopt for NULL, for rows no longer under the reader.
    void WriteRow(const std::function<std::optional<std::string>(int)>& value);
    // Closes the file; a file this item created and left without rows is deleted.
    void Finish();

    bool HasRows() const { return FHasRows; }
    // The file the rows go to (the fallback in the documents folder when the reader's path
    // could not be written).
    const std::string& Path() const { return FPath; }
    // The first error of this item with the bad file; empty when there was none.
    const std::string& Error() const { return FError; }

  private:
    void Open();
    void NoteError(const std::string& text);

    std::string FPath;
    bool FOpened = false;
    bool FHasRows = false;
    bool FCreated = false;  // this item made the file at FPath
    bool FOpenFailed = false;
    std::string FError;
    TDataReader* FReader = nullptr;
    std::unique_ptr<TTxtWriter> FWriter;
    int FColumnCount = 0;
};
