// The older teach file layout (version below 100): variable entries with elements holding
// eight decimal texts, converted to the same three tables as the current layout and rebuilt
// from them when such a file is saved.
#pragma once

#include "teach/python_json_writer.h"
#include "teach/teach_document.h"

#include <rapidjson/document.h>

namespace pendant::teach {

// Fills the three tables of `contents` from an older-layout document. Throws TeachFileError
// naming the member, entry and element at fault (without the file name).
void read_old_layout(const rapidjson::Value& document, TeachFileContents& contents);

// Writes the "teachdata", "baseoffset" and "tooloffset" members built from the tables.
// Throws TeachWriteError or TeachTableError naming the table, row and column at fault.
void write_old_layout(PythonJsonWriter& writer, const TeachFileContents& contents);

}  // namespace pendant::teach
