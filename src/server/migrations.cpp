/*
 * Gives the schema for SQLite and PostgreSQL as two ordered lists of SQL steps. A step's place in
 * its list is its number, so inserting or reordering steps would renumber those behind it. The
 * numbers do not correspond between the lists, because PostgreSQL has an extra step for its queue:
 * step 3 creates score_buckets in one and days in the other. A change to shared tables therefore
 * needs a new step at the end of each list.
 */
#include "server/migrations.h"

namespace eg::server {

// The UNIQUE replay_sha stops a replay from being stored twice even when two copies are submitted
// at the same moment. The primary key of best allows one row per player and day, and best_rank
// orders a day's rows by higher score, then fewer frames, then lower run id.
const std::vector<const char*>& sqliteMigrations() {
  // Adjacent literals join into one string, and only a comma between them ends a step. A comma
  // lost or added here would merge or split steps and shift the numbers. The steps that add
  // summary tables also fill them from best, so a database that already holds runs starts with
  // correct totals; on a new one the SELECT finds no rows.
  static const std::vector<const char*> steps = {
      // 1: runs, the day's boards (each player's best), rejections.
      "CREATE TABLE runs("
      " id INTEGER PRIMARY KEY,"
      " day TEXT NOT NULL, token_hash TEXT NOT NULL, name TEXT NOT NULL,"
      " ground INTEGER NOT NULL, score INTEGER NOT NULL, levels_won INTEGER NOT NULL,"
      " kills INTEGER NOT NULL, frames INTEGER NOT NULL, sim_hash TEXT NOT NULL,"
      " replay_sha TEXT NOT NULL UNIQUE, replay TEXT NOT NULL,"
      " created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')));"
      "CREATE INDEX runs_player ON runs(day, token_hash);"
      "CREATE TABLE best("
      " day TEXT NOT NULL, token_hash TEXT NOT NULL,"
      " run_id INTEGER NOT NULL REFERENCES runs(id),"
      " score INTEGER NOT NULL, frames INTEGER NOT NULL,"
      " PRIMARY KEY(day, token_hash));"
      "CREATE INDEX best_rank ON best(day, score DESC, frames, run_id);"
      "CREATE TABLE rejections("
      " id INTEGER PRIMARY KEY,"
      " created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),"
      " token_hash TEXT NOT NULL, name TEXT NOT NULL, replay_sha TEXT NOT NULL,"
      " reason TEXT NOT NULL, replay TEXT NOT NULL);",
      // 2: how many players each day's board holds, so a board's first page
      // need not count them all.
      "CREATE TABLE days(day TEXT PRIMARY KEY, players INTEGER NOT NULL);"
      "INSERT INTO days(day, players) SELECT day, COUNT(*) FROM best GROUP BY day;",
      // 3: players by score bucket (see scoreBucket), for ranks.
      "CREATE TABLE score_buckets(day TEXT NOT NULL, bucket INTEGER NOT NULL,"
      " players INTEGER NOT NULL, PRIMARY KEY(day, bucket));"
      "INSERT INTO score_buckets(day, bucket, players) SELECT day,"
      " CASE WHEN score >= 0 THEN score / 1024 ELSE -1 END, COUNT(*) FROM best GROUP BY 1, 2;",
  };
  // The list is a static local, built on the first call, so the reference stays valid until the
  // program ends.
  return steps;
}

// The queue table exists only here. Its index covers just the rows whose state is 'queued', so
// finished submissions do not make it larger. run_id may be null, as a submission has no run until
// it is verified.
const std::vector<const char*>& postgresMigrations() {
  // Scores are bucketed by whole-number division: 1023 goes to bucket 0 and 2500 to bucket 2.
  // Negative scores share bucket -1, because division rounds towards zero and would put -5 in
  // bucket 0 among the scores from 0 to 1023. Any code that updates these counts has to use the
  // same formula.
  static const std::vector<const char*> steps = {
      "CREATE TABLE runs("
      " id BIGSERIAL PRIMARY KEY,"
      " day TEXT NOT NULL, token_hash TEXT NOT NULL, name TEXT NOT NULL,"
      " ground INTEGER NOT NULL, score BIGINT NOT NULL, levels_won INTEGER NOT NULL,"
      " kills INTEGER NOT NULL, frames BIGINT NOT NULL, sim_hash TEXT NOT NULL,"
      " replay_sha TEXT NOT NULL UNIQUE, replay TEXT NOT NULL,"
      " created_at TIMESTAMPTZ NOT NULL DEFAULT now());"
      "CREATE INDEX runs_player ON runs(day, token_hash);"
      "CREATE TABLE best("
      " day TEXT NOT NULL, token_hash TEXT NOT NULL,"
      " run_id BIGINT NOT NULL REFERENCES runs(id),"
      " score BIGINT NOT NULL, frames BIGINT NOT NULL,"
      " PRIMARY KEY(day, token_hash));"
      "CREATE INDEX best_rank ON best(day, score DESC, frames, run_id);"
      "CREATE TABLE rejections("
      " id BIGSERIAL PRIMARY KEY,"
      " created_at TIMESTAMPTZ NOT NULL DEFAULT now(),"
      " token_hash TEXT NOT NULL, name TEXT NOT NULL, replay_sha TEXT NOT NULL,"
      " reason TEXT NOT NULL, replay TEXT NOT NULL);",
      // 2: the queue that verification workers claim from.
      "CREATE TABLE submissions("
      " id BIGSERIAL PRIMARY KEY,"
      " created_at TIMESTAMPTZ NOT NULL DEFAULT now(),"
      " token_hash TEXT NOT NULL, name TEXT NOT NULL,"
      " replay_sha TEXT NOT NULL, replay TEXT NOT NULL,"
      " state TEXT NOT NULL DEFAULT 'queued',"
      " run_id BIGINT, reason TEXT NOT NULL DEFAULT '');"
      "CREATE INDEX submissions_queued ON submissions(id) WHERE state = 'queued';",
      // 3: how many players each day's board holds.
      "CREATE TABLE days(day TEXT PRIMARY KEY, players BIGINT NOT NULL);"
      "INSERT INTO days(day, players) SELECT day, COUNT(*) FROM best GROUP BY day;",
      // 4: players by score bucket (see scoreBucket), for ranks.
      "CREATE TABLE score_buckets(day TEXT NOT NULL, bucket BIGINT NOT NULL,"
      " players BIGINT NOT NULL, PRIMARY KEY(day, bucket));"
      "INSERT INTO score_buckets(day, bucket, players) SELECT day,"
      " CASE WHEN score >= 0 THEN score / 1024 ELSE -1 END, COUNT(*) FROM best GROUP BY 1, 2;",
  };
  return steps;
}

}  // namespace eg::server
