#include "report/TextBoxLayout.h"

#include "report/PagePainter.h"

#include <QCache>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>

namespace qm::report {

namespace {

constexpr double U = PagePainter::LayoutUnitsPerMm;
// Layouts kept on the application's thread: some pages of distinct texts.
constexpr int KeptLayouts = 1000;

struct FontCache {
    QMutex mutex;
    QHash<QString, QString> resolved; // asked family → installed family
    QString fallback;
};

FontCache& Fonts()
{
    static FontCache cache;
    return cache;
}

void LayOut(LaidText& laid, const QString& text, const QFont& font, double widthUnits, bool wordWrap, HAlign align)
{
    QString prepared = text;
    prepared.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    prepared.replace(u'\n', QChar::LineSeparator);
    laid.layout.setText(prepared);
    laid.layout.setFont(font);
    QTextOption option;
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    switch (align) {
    case HAlign::Left:
    case HAlign::Spread: option.setAlignment(Qt::AlignLeft); break;
    case HAlign::Center: option.setAlignment(Qt::AlignHCenter); break;
    case HAlign::Right: option.setAlignment(Qt::AlignRight); break;
    }
    laid.layout.setTextOption(option);
    laid.layout.setCacheEnabled(true);
    laid.layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = laid.layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(widthUnits, 1.0));
        line.setPosition(QPointF(0, y));
        y += line.height();
        laid.naturalWidth = std::max(laid.naturalWidth, line.naturalTextWidth());
    }
    laid.layout.endLayout();
    laid.height = y;
}

QFont MakeLayoutFont(const PageFont& font)
{
    QFont f(ResolveFontFamily(font.family));
    f.setPixelSize(std::max(1, int(std::lround(font.pointSize / 72.0 * 25.4 * U))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    // Shaping swaps digits that follow Latin letters ("XS0001") for alternate
    // glyphs that no character maps to, and such text is lost when a PDF is
    // searched or copied. Chinese, Latin and digits need no shaping to look right.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

struct LayoutKey {
    QString text;
    PageFont font;
    double width;
    bool wordWrap;
    HAlign align;

    bool operator==(const LayoutKey&) const = default;
};

size_t qHash(const LayoutKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.width, key.wordWrap, int(key.align));
}

// What the application's thread keeps: layouts, and the fonts they were made
// with (a QFont finds its font files once). Cleared before the application's
// fonts go away, as both hold on to them.
struct Kept {
    QCache<LayoutKey, std::shared_ptr<const LaidText>> layouts{KeptLayouts};
    QHash<PageFont, QFont> fonts;
    bool clearingRegistered = false;
};

Kept* KeptOnAppThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    static Kept kept;
    if (!kept.clearingRegistered) {
        kept.clearingRegistered = true;
        qAddPostRoutine([] {
            kept.layouts.clear();
            kept.fonts.clear();
            kept.clearingRegistered = false;
        });
    }
    return &kept;
}

std::shared_ptr<const LaidText> MakeLaidText(const QString& text, const QFont& font, double widthUnits, bool wordWrap,
                                             HAlign align)
{
    auto laid = std::make_shared<LaidText>();
    LayOut(*laid, text, font, widthUnits, wordWrap, align);
    return laid;
}

} // namespace

std::shared_ptr<const LaidText> LayOutText(const QString& text, const PageFont& font, double widthUnits,
                                           bool wordWrap, HAlign align)
{
    Kept* kept = KeptOnAppThread();
    if (!kept)
        return MakeLaidText(text, MakeLayoutFont(font), widthUnits, wordWrap, align);
    LayoutKey key{text, font, widthUnits, wordWrap, align};
    if (const auto* found = kept->layouts.object(key))
        return *found;
    auto laid = MakeLaidText(text, LayoutFont(font), widthUnits, wordWrap, align);
    kept->layouts.insert(key, new std::shared_ptr<const LaidText>(laid));
    return laid;
}

QFont LayoutFont(const PageFont& font)
{
    Kept* kept = KeptOnAppThread();
    if (!kept)
        return MakeLayoutFont(font);
    auto it = kept->fonts.constFind(font);
    if (it == kept->fonts.cend())
        it = kept->fonts.insert(font, MakeLayoutFont(font));
    return *it;
}

QString ResolveFontFamily(const QString& family)
{
    FontCache& cache = Fonts();
    QMutexLocker lock(&cache.mutex);
    if (cache.fallback.isEmpty()) {
        const QStringList installed = QFontDatabase::families();
        for (const char* candidate : {"Noto Sans CJK SC", "Noto Serif CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei"}) {
            if (installed.contains(QLatin1String(candidate))) {
                cache.fallback = QLatin1String(candidate);
                break;
            }
        }
        if (cache.fallback.isEmpty()) {
            for (const QString& f : installed) {
                if (QFontDatabase::writingSystems(f).contains(QFontDatabase::SimplifiedChinese)) {
                    cache.fallback = f;
                    break;
                }
            }
        }
        if (cache.fallback.isEmpty())
            cache.fallback = QFont().defaultFamily();
    }
    if (family.isEmpty())
        return cache.fallback;
    auto it = cache.resolved.constFind(family);
    if (it != cache.resolved.cend())
        return *it;
    const QString result = QFontDatabase::hasFamily(family) ? family : cache.fallback;
    cache.resolved.insert(family, result);
    return result;
}

} // namespace qm::report
