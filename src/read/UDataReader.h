#pragma once
// TDataReader: the row source of a conversion; the row loop pulls every field of the current row as
// text. TDBReader: the reader of one statement of a database.
#include <string>
#include <vector>

#include "platform/os/UObject.h"

class TUniConnection;

class TDataReader : public TObject {
  public:
    // 1-based index of the current row; 0 before the first open.
    virtual int RowIndex() const { return FRowIndex; }
    // " Row " + RowIndex (leading blank), for error messages.
    virtual std::string RowPositionText() const;
    // Whether the bad file written for this reader starts with a line of field names.
    virtual bool HeaderInBadFile() const { return FHeaderInBadFile; }
    // "DataReader class " + ClassName + CR LF + " Desc: " + Desc.
    virtual std::string Description() const;
    // Opens the whole result, positioned on the first row.
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void OpenAll() { Open(); }
    // Opens for a preview of the first n rows; the base opens everything.
    virtual void OpenFirst(int /*n*/) { Open(); }
    // Moves forward to a 1-based row index; never backwards.
    virtual void GotoIndex(int index) = 0;
    // True while there is a current row.
    virtual bool HasNext() = 0;
    virtual void Next() = 0;
    virtual std::string FieldName(int i) const = 0;
    // Text of field i of the current row; NULL is the empty text, told apart by IsNull.
    virtual std::string Value(int i) const = 0;
    // Whether field i of the current row is NULL (not an empty text).
    virtual bool IsNull(int /*i*/) const { return false; }
    // Text of field i for writing; the base gives Value.
    virtual std::string FilteredValue(int i) const { return Value(i); }
    // False when FilteredValue can differ from Value (large objects unloaded to files).
    virtual bool FilteredIsValue() const { return true; }
    // The database connection the rows come from; none for a file.
    virtual TUniConnection* Connection() const { return nullptr; }
    // Rows the reader expects to deliver, -1 when counting failed. For progress: a reader that
    // answers true to IgnoreTotalRows delivers every row it has, whatever this says.
    virtual int TotalRows() const = 0;
    virtual int FieldCount() const = 0;
    // True: the row loop ends when HasNext is false, not when RowIndex passes TotalRows.
    virtual bool IgnoreTotalRows() const { return false; }
    // One line describing the source ("From Table: ..." / "From Query: ...").
    virtual std::string Desc() const = 0;
    // Default path of the bad file for rows rejected from this source.
    virtual std::string BadFileName() const = 0;
    virtual std::string ClassName() const = 0;

  protected:
    int FRowIndex = 0;
    bool FHeaderInBadFile = false;
};

// Where large-object values of a reader go when they are unloaded to files of their own.
struct TLobUnloadTarget {
    std::string FolderRoot;
    int FolderFileCount = 1000;
};

// A reader of the rows of a statement. The caller sets SourceKind, SchemaName, TableName and Sql
// before opening.
class TDBReader : public TDataReader {
  public:
    std::string SourceKind;  // "Table" or "Query"
    std::string Sql;
    std::string SchemaName;
    std::string TableName;  // empty for a query
    // Not owned; when set, FilteredValue of a large-object field is the path of the file it was
    // saved to.
    const TLobUnloadTarget* LobUnload = nullptr;

    int TotalRows() const override { return FTotalRowCount; }
    int FieldCount() const override { return static_cast<int>(FFieldNames.size()); }
    // Every row is delivered: the count only feeds the progress display.
    bool IgnoreTotalRows() const override { return true; }
    // "From Table: " + [schema + "."] + table, or "From Query: " + Sql.
    std::string Desc() const override;
    // <documents>/Marrowgate/<table>_bad.csv, the table's name in its own letter case (the folder is
    // created when missing; path separators of the name become "_").
    std::string BadFileName() const override;
    // Rows fetched per block.
    virtual void SetFetchRows(int n) = 0;
    virtual int FetchRows() const = 0;

  protected:
    int FTotalRowCount = 0;
    std::vector<std::string> FFieldNames;
};

// A name (of a table or a field) as a part of a file name: path separators would lead out of the
// file's folder.
std::string FileNamePart(std::string name);

// Whether database readers give date and time fields in the fixed forms "yyyy-mm-dd",
// "hh:nn:ss" and "yyyy-mm-dd hh:nn:ss" (on unless the application turns it off).
void SetReadDateTimeAsText(bool on);
bool ReadDateTimeAsText();
