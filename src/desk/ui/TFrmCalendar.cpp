#include "desk/ui/TFrmCalendar.h"

#include "core/LunarCalendar.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace qm {

namespace {

const QColor kDateColour(79, 79, 79);
const QColor kLunarColour(Qt::darkGreen);
const QColor kHolidayColour(255, 128, 0);
const QColor kLunarHolidayColour(83, 83, 255);

} // namespace

LunarCalendarWidget::LunarCalendarWidget(QWidget* parent) : QCalendarWidget(parent)
{
    setObjectName(QStringLiteral("Calendar"));
    setLocale(QLocale(QLocale::Chinese, QLocale::China));
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setGridVisible(true);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    QTextCharFormat weekend;
    weekend.setForeground(Qt::red);
    setWeekdayTextFormat(Qt::Saturday, weekend);
    setWeekdayTextFormat(Qt::Sunday, weekend);
}

QString LunarCalendarWidget::cellText(const QDate& date)
{
    return cellText(date, Lunar::holidays(date));
}

QString LunarCalendarWidget::cellText(const QDate& date, const QString& days)
{
    if (!days.isEmpty())
        return days.section(QLatin1Char(' '), 0, 0);
    const QString term = Lunar::solarTerm(date);
    if (!term.isEmpty())
        return term;
    const LunarDate lunar = Lunar::of(date);
    return lunar.day == 1 ? Lunar::monthName(lunar.month, lunar.leap) : Lunar::dayName(lunar.day);
}

void LunarCalendarWidget::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    painter->save();
    const bool selected = date == selectedDate();
    if (selected) {
        QLinearGradient shade(rect.topLeft(), rect.bottomLeft());
        shade.setColorAt(0, QColor(0, 174, 83));
        shade.setColorAt(1, QColor(0, 213, 101));
        painter->fillRect(rect, shade);
        painter->setPen(QColor(0, 147, 70));
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    const bool thisMonth = date.month() == monthShown();
    QFont font = painter->font();
    const QRect upper(rect.left(), rect.top() + 1, rect.width(), rect.height() / 2);
    const QRect lower(rect.left(), rect.top() + rect.height() / 2, rect.width(), rect.height() / 2 - 1);
    const bool weekend = date.dayOfWeek() >= 6;
    QColor number = weekend ? QColor(Qt::red) : kDateColour;
    if (selected)
        number = Qt::white;
    if (!thisMonth)
        number.setAlpha(110);
    font.setBold(date == QDate::currentDate());
    painter->setFont(font);
    painter->setPen(number);
    painter->drawText(upper, Qt::AlignHCenter | Qt::AlignBottom, QString::number(date.day()));

    const QString days = Lunar::holidays(date);
    const QString below = cellText(date, days);
    const bool holiday = !days.isEmpty();
    static const QStringList lunarHolidays = {QStringLiteral("春节"), QStringLiteral("元宵节"), QStringLiteral("龙抬头"),
                                              QStringLiteral("端午节"), QStringLiteral("七夕"), QStringLiteral("中元节"),
                                              QStringLiteral("中秋节"), QStringLiteral("重阳节"), QStringLiteral("腊八节"),
                                              QStringLiteral("小年"), QStringLiteral("除夕")};
    const bool lunarHoliday = lunarHolidays.contains(below);
    QColor under = holiday ? (lunarHoliday ? kLunarHolidayColour : kHolidayColour) : kLunarColour;
    if (selected)
        under = Qt::white;
    if (!thisMonth)
        under.setAlpha(110);
    QFont small = painter->font();
    small.setBold(false);
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.75));
    painter->setFont(small);
    painter->setPen(under);
    painter->drawText(lower, Qt::AlignHCenter | Qt::AlignTop, below);
    painter->restore();
}

TFrmCalendar::TFrmCalendar(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmCalendar"));
    setWindowTitle(QStringLiteral("万年历"));
    setWindowOpacity(180.0 / 255.0);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("LabTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_calendar = new LunarCalendarWidget(this);
    m_calendar->setSelectedDate(QDate::currentDate());
    m_calendar->setMinimumSize(313, 253);
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, [this] { updateTitle(); });
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] { updateTitle(); });
    // Dragging the calendar's days moves the window, as a title bar would.
    if (auto* days = m_calendar->findChild<QTableView*>())
        days->viewport()->installEventFilter(this);
    m_title->installEventFilter(this);

    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    close->setObjectName(QStringLiteral("BtnClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_title);
    layout->addWidget(m_calendar, 1);
    layout->addLayout(buttons);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(235, 235, 235));
    setPalette(p);
    updateTitle();

    // Flush with the right edge of the screen, half its height from the top.
    adjustSize();
    resize(std::max(width(), 320), std::max(height(), 320));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    move(area.right() - width() - 1, area.top() + height() / 2);
}

QString TFrmCalendar::titleText() const
{
    const QDate shown(m_calendar->yearShown(), m_calendar->monthShown(),
                      m_calendar->selectedDate().month() == m_calendar->monthShown() ? m_calendar->selectedDate().day() : 15);
    const LunarDate lunar = Lunar::of(shown);
    return Lunar::yearName(lunar.cycleYear) + QStringLiteral("(") + Lunar::zodiac(lunar.cycleYear) + QStringLiteral(")  ")
           + Lunar::constellation(shown);
}

void TFrmCalendar::updateTitle()
{
    m_title->setText(titleText());
    m_title->setToolTip(Lunar::describe(m_calendar->selectedDate()));
}

void TFrmCalendar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TFrmCalendar::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            m_dragFrom = e->globalPosition().toPoint() - frameGeometry().topLeft();
            m_dragging = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->buttons() & Qt::LeftButton) {
            const QPoint to = e->globalPosition().toPoint() - m_dragFrom;
            if (m_dragging || (to - pos()).manhattanLength() > 4) {
                m_dragging = true;
                move(to);
                return true;
            }
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qm
