#pragma once
// TFileWriter: a writer into a file named with optional date placeholders ("#yyyy#").
// TFlatFileWriter: the text file itself: folders made, an existing file kept as ".bak", the
// byte-order mark and text bytes of its encoding, CR LF line ends.
#include <fstream>
#include <string>
#include <vector>

#include "read/UTableStruct.h"
#include "write/UDataWriter.h"

class TFileWriter : public TDataWriter {
  public:
    std::vector<std::string> FieldNames() const override { return FFieldNames; }
    // "To File: " + the file name.
    std::string Desc() const override;
    void InitBySourceTableStruct(TTableStruct& source) override;

    // "ANSI", "UTF-8", "UTF-8 + BOM", "Unicode", "Unicode Big Endian"; anything else is UTF-16 LE.
    void SetEncoding(const std::string& encoding) { FEncoding = encoding; }
    // The name as given and with its date placeholders expanded.
    void SetFileName(const std::string& path);
    const std::string& FileName() const { return FFileName; }
    void SetFieldNames(const std::vector<std::string>& names) { FFieldNames = names; }

  protected:
    std::string FTableName;
    TFieldTypeMap FFieldTypes;
    std::string FEncoding;
    std::string FFileNameGiven;
    std::string FFileName;
    std::vector<std::string> FFieldNames;
};

class TFlatFileWriter : public TFileWriter {
  public:
    ~TFlatFileWriter() override;
    // Opens the file from its start, after moving an existing one to ".bak".
    void OpenFile();
    void CloseFile();
    // Writes the text in the file's encoding.
    void WriteText(const std::string& text);
    void WriteLine(const std::string& text) { WriteText(text + "\r\n"); }

  private:
    std::ofstream FStream;
};
