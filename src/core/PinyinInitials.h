#pragma once

#include <QString>

namespace qm {

// The mnemonic code (助记码) of a name: each GB2312 level-1 Chinese character
// becomes the capital initial of its pinyin, other characters are kept as they
// are, and level-2 characters and full-width symbols are dropped: 上海ABC gives SHABC.
QString PinyinInitials(const QString& text);

} // namespace qm
