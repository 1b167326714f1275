#include "printing/DeveloperWords.h"

#include "security/PasswordHash.h"
#include "store/Database.h"
#include "store/Settings.h"

namespace qm {

namespace {

constexpr DeveloperWord kAll[] = {DeveloperWord::Design, DeveloperWord::Add, DeveloperWord::Replace,
                                  DeveloperWord::Delete};

} // namespace

std::optional<DeveloperWord> DeveloperWordByName(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("design"))
        return DeveloperWord::Design;
    if (n == QLatin1String("add"))
        return DeveloperWord::Add;
    if (n == QLatin1String("replace"))
        return DeveloperWord::Replace;
    if (n == QLatin1String("delete"))
        return DeveloperWord::Delete;
    return std::nullopt;
}

void SetDeveloperWord(Database& db, DeveloperWord which, const QString& word)
{
    const int id = int(which);
    const QString stored = word.isEmpty() ? QString() : PasswordHash::make(word);
    if (!Settings(db).set(id, stored))
        db.exec(QStringLiteral("INSERT INTO DataBaseInfo (ID, A_Value) VALUES (?, ?)"), {id, stored});
}

std::optional<DeveloperWord> MatchDeveloperWord(Database& db, const QString& typed)
{
    if (typed.isEmpty())
        return std::nullopt;
    Settings settings(db);
    for (DeveloperWord w : kAll) {
        const QString stored = settings.text(int(w));
        if (!stored.isEmpty() && PasswordHash::matches(stored, typed))
            return w;
    }
    return std::nullopt;
}

} // namespace qm
