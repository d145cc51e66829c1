#pragma once
// A column default as Access writes it (or a user types it) turned into a DB2 default expression.
#include <optional>
#include <string>

// The DB2 expression for `value` on a column of DB2 type `type`: empty when the value means no
// default ("" or Null); nothing when DB2 cannot take it. `yesNo`: the column was an Access Yes/No
// column, whose true is -1. The expressions it gives translate to themselves.
std::optional<std::string> DB2DefaultExpression(const std::string& value, const std::string& type,
                                                bool yesNo = false);
