#pragma once
// Hides the password literals of SQL text before it is logged: the value after USER ... USING of
// a CONNECT statement and after PASSWORD (with or without "=").
#include <string>

std::string MaskSqlPasswords(const std::string& sql);
