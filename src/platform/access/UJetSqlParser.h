#pragma once
// Parses an Access SELECT (with UNION, subqueries, joins in Access's parenthesised form, TOP [PERCENT],
// PARAMETERS and every literal form) into a TJetQuery.
#include <string>

#include "platform/access/UJetSqlTree.h"

// Nesting deeper than this (parentheses, subqueries, NOT chains) is refused rather than recursed.
constexpr int JetSqlMaxDepth = 200;

// Fails with an EUniError naming the problem; statements other than queries and SELECT ... INTO fail
// with "Cannot run <KEYWORD> on Access database <fileName>: the statement is not supported".
TJetQuery ParseJetQuery(const std::string& sql, const std::string& fileName);
