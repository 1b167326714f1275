#pragma once

#include "desk/PostcodeLookup.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTableWidget;

namespace qm {

class Database;
class Services;

// "邮政编码查询": the telephone area codes and postcodes, found by area or code.
class TFrmPostCodeQuery : public QDialog {
    Q_OBJECT
public:
    TFrmPostCodeQuery(Services& services, std::unique_ptr<Database> reference, QWidget* parent = nullptr);
    ~TFrmPostCodeQuery() override;

    QLineEdit* areaBox() const { return m_area; }
    QLineEdit* codeBox() const { return m_code; }
    QRadioButton* byCodeButton() const { return m_byCode; }
    QTableWidget* grid() const { return m_grid; }
    void refresh();

private:
    void showRows(PostcodeLookup::By by, const QString& text);

    Services& m_services;
    std::unique_ptr<Database> m_reference;
    QRadioButton* m_byArea;
    QRadioButton* m_byCode;
    QLineEdit* m_area;
    QLineEdit* m_code;
    QTableWidget* m_grid;
};

// "身份证校验": what an identity-card number says.
class TFrmIDCardQuery : public QDialog {
    Q_OBJECT
public:
    TFrmIDCardQuery(Services& services, std::unique_ptr<Database> reference, QWidget* parent = nullptr);
    ~TFrmIDCardQuery() override;

    QLineEdit* numberBox() const { return m_number; }
    QPlainTextEdit* resultBox() const { return m_result; }
    void query();

private:
    Services& m_services;
    std::unique_ptr<Database> m_reference;
    QLineEdit* m_number;
    QPlainTextEdit* m_result;
};

} // namespace qm
