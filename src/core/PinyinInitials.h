#pragma once

#include <QString>

namespace qm {

// The mnemonic code (助记码) of a name: each Chinese character becomes the
// capital initial of its pinyin (GB2312 level-1 characters by their place in
// that table, every other one through ICU's transliteration), other
// characters are kept as they are, and full-width symbols are dropped:
// 上海ABC gives SHABC, 镕铸件 RZJ.
QString PinyinInitials(const QString& text);

} // namespace qm
