#pragma once

#include <QCalendarWidget>
#include <QWidget>

class QLabel;

namespace qm {

// A month calendar that writes each day's lunar date (or its solar term or
// holiday) under the day, coloured as the desk calendar shows them.
class LunarCalendarWidget : public QCalendarWidget {
    Q_OBJECT
public:
    explicit LunarCalendarWidget(QWidget* parent = nullptr);

    // What a day's cell shows under its number: a holiday, else the solar
    // term, else the month's name on its first day, else the lunar day.
    static QString cellText(const QDate& date);

private:
    // The same, with the day's holidays already known.
    static QString cellText(const QDate& date, const QString& holidays);

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
};

// "万年历": a borderless desk calendar floating at the right edge of the
// screen, above the other windows; dragged by the calendar, closed by
// "关闭(&C)" or Esc.
class TFrmCalendar : public QWidget {
    Q_OBJECT
public:
    explicit TFrmCalendar(QWidget* parent = nullptr);

    LunarCalendarWidget* calendar() const { return m_calendar; }
    // "丙午年(马) 射手座" of the month shown.
    QString titleText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateTitle();

    LunarCalendarWidget* m_calendar;
    QLabel* m_title;
    QPoint m_dragFrom;
    bool m_dragging = false;
};

} // namespace qm
