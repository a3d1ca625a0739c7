#pragma once
// The sections registered on this PC (crane_sections.json in the settings folder): a JSON list of
// {type, dims} in the order of registration. Several crane windows may run at once, so a change
// re-reads the file, applies its one change and writes the file whole.
#include <string>
#include <vector>

#include <QString>

#include "tools/crane/crane_sections.h"

namespace torvi::crane {

// crane_sections.json in the settings folder.
QString custom_path();

// The usable entries of a registered sections file in their order. An entry that is not an
// object, whose type is not "H" or "I", or whose dims are not finite numbers (at least as many
// as the type has) is skipped; the entries around it are kept. A missing or unreadable file, or
// one that does not hold a JSON list, gives no entries.
std::vector<Member> read_custom_file(const QString& path);

// The registered sections of the process: read from the file at the first call, afterwards the
// list that the last registration or deletion left.
const std::vector<Member>& custom_list();

// Adds a section (the caller has checked it with props): reads the file again, appends the section unless an entry with its label is
// already there, writes the whole file and makes its entries the process's list. False when the
// file could not be written; the process keeps the new list all the same.
bool register_custom(const Member& sec);
// Removes every registered entry with that label in the same way.
bool delete_custom(const std::string& label);

// Forgets the process's list, so that the next custom_list() reads the file again.
void forget_custom();

}  // namespace torvi::crane
