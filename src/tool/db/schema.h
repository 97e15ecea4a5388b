#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/db/store.h"
#include "tool/db/target.h"

namespace quill::tool::db {

// The schema version this tool writes and reads. Each version's step is
// kept for ever: a database made by an older tool is brought up step by
// step, a new one from nothing the same way.
inline constexpr int kSchemaVersion = 5;

// The columns of a source and of a run, in the order both stores write
// and read them.
inline constexpr std::string_view kSourceColumns =
    "id, path, generation, folder, log_name, log_kind, device, inode, offset_reached, records, head, tail, "
    "collected";
inline constexpr std::string_view kRunColumns =
    "source_id, record, kind, kind_text, version, name, name_key, test, test_key, finished, test_crc, asked, "
    "right_count, score, answers, record_bytes, merge_time";

// The most runs in a row of run_blocks (PostgreSQL's alone): 48 KiB of
// records.
inline constexpr int kBlockRuns = 256;

// The statement that puts the runs of `rows` (a table or a join with the
// columns of runs) into run_blocks, each source's runs of a test in order
// of record, kBlockRuns to a block.
std::string RunBlocksOf(std::string_view rows);

// The statements that take the schema from version `to - 1` to `to`: one
// text for both engines, with the few words they spell differently.
std::vector<std::string> SchemaStep(Engine engine, int to);

// Inside a transaction that holds the database alone: reads the version in
// the meta table and applies the steps up to `upTo`. A newer version than
// this tool's is refused with a message naming `shown` and both versions.
Status Migrate(Store& sql, Engine engine, std::string_view shown, int upTo = kSchemaVersion);

}  // namespace quill::tool::db
