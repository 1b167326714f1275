#pragma once

#include <QString>

#include <optional>

namespace qm {

class Database;

// The four developer words of the template chooser's Ctrl+Alt+R, kept as
// settings holding PasswordHash hashes, never the words themselves. A word
// that is not set opens nothing.
enum class DeveloperWord { Design = 9001, Add = 9002, Replace = 9003, Delete = 9004 };

// "design", "add", "replace" or "delete"; nothing for any other name.
std::optional<DeveloperWord> DeveloperWordByName(const QString& name);

// Stores the hash of `word`; an empty word clears it.
void SetDeveloperWord(Database& db, DeveloperWord which, const QString& word);

// The word `typed` opens, if any.
std::optional<DeveloperWord> MatchDeveloperWord(Database& db, const QString& typed);

} // namespace qm
