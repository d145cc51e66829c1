#pragma once
// Hides the password literals of SQL text before it is logged: the value after USER ... USING of
// a CONNECT statement and after PASSWORD (with or without "=").
#include <string>

std::string MaskSqlPasswords(const std::string& sql);
// The text (a database's error about the SQL) with every password literal of the SQL, with or
// without its quotes, written as "******".
std::string MaskSqlPasswordValues(const std::string& text, const std::string& sql);
