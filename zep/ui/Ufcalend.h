#pragma once
// The calendar: a click copies the date to the clipboard as "dd/mm/yy".

#include <QDate>
#include <QWidget>

class QCalendarWidget;

namespace zep::ui {

// The clipboard text of a date: "05/03/24" for 5 March 2024.
QString calendarText(QDate date);

class Tzfcalend : public QWidget {
    Q_OBJECT
public:
    explicit Tzfcalend(QWidget* parent = nullptr);
    QCalendarWidget* mcal() const { return mcal_; }

public slots:
    void mcalClick(QDate date);

signals:
    // Message 8812: the calendar was activated; the session window takes the activation back.
    void activated();

protected:
    void changeEvent(QEvent* e) override;

private:
    QCalendarWidget* mcal_;
};

} // namespace zep::ui
