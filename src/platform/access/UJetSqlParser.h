#pragma once
// Parses Access SQL into its syntax tree: a SELECT (with UNION, subqueries, joins in Access's parenthesised
// form, TOP [PERCENT], PARAMETERS and every literal form), or a statement that writes: CREATE TABLE with Jet
// column types, CREATE INDEX, DROP TABLE, INSERT ... VALUES or SELECT, UPDATE and DELETE.
#include <string>

#include "platform/access/UJetSqlTree.h"

// Nesting deeper than this (parentheses, subqueries, NOT chains) is refused rather than recursed.
constexpr int JetSqlMaxDepth = 200;

// Fails with an EUniError naming the problem; statements other than queries and SELECT ... INTO fail
// with "Cannot run <KEYWORD> on Access database <fileName>: the statement is not supported".
TJetQuery ParseJetQuery(const std::string& sql, const std::string& fileName);
// A query or a statement that writes; other statements fail as above.
TJetStatement ParseJetStatement(const std::string& sql, const std::string& fileName);
