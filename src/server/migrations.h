#pragma once
// The schema, as the steps that build it: step N is applied once, in a
// transaction with its record in schema_migrations. New steps go at the end;
// a step once released never changes.
#include <vector>

namespace eg::server {

const std::vector<const char*>& sqliteMigrations();
const std::vector<const char*>& postgresMigrations();

}  // namespace eg::server
