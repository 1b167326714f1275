#include "desk/ui/LookupWindows.h"

#include "core/Prompter.h"
#include "desk/IdCardCheck.h"
#include "security/Services.h"
#include "store/Database.h"
#include "widgets/SafetyNet.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qm {

// ------------------------------------------------------------------ postcodes

TFrmPostCodeQuery::TFrmPostCodeQuery(Services& services, std::unique_ptr<Database> reference, QWidget* parent)
    : QDialog(parent), m_services(services), m_reference(std::move(reference))
{
    setObjectName(QStringLiteral("FrmPostCodeQuery"));
    setWindowTitle(QStringLiteral("邮政编码查询"));
    auto* help = new QLabel(QStringLiteral("可根据县（区）名称，查询邮政编码，也可以根据邮政查询所属的区域。"), this);
    help->setWordWrap(true);

    auto* conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    m_byArea = new QRadioButton(QStringLiteral("按行政区"), conditions);
    m_byArea->setObjectName(QStringLiteral("rbArea"));
    m_byCode = new QRadioButton(QStringLiteral("按邮政编码"), conditions);
    m_byCode->setObjectName(QStringLiteral("rbCode"));
    m_area = new QLineEdit(conditions);
    m_area->setObjectName(QStringLiteral("edtArea"));
    m_code = new QLineEdit(conditions);
    m_code->setObjectName(QStringLiteral("edtCode"));
    m_byArea->setChecked(true);
    m_code->setEnabled(false);
    auto* conditionsLayout = new QHBoxLayout(conditions);
    conditionsLayout->addWidget(m_byArea);
    conditionsLayout->addWidget(m_area, 1);
    conditionsLayout->addSpacing(12);
    conditionsLayout->addWidget(m_byCode);
    conditionsLayout->addWidget(m_code, 1);
    const auto choose = [this](QLineEdit* own, QLineEdit* other) {
        {
            const QSignalBlocker block(other);
            other->clear();
        }
        other->setEnabled(false);
        own->setEnabled(true);
        own->setFocus();
    };
    connect(m_byArea, &QRadioButton::toggled, this, [=](bool on) {
        if (on)
            choose(m_area, m_code);
    });
    connect(m_byCode, &QRadioButton::toggled, this, [=](bool on) {
        if (on)
            choose(m_code, m_area);
    });
    connect(m_area, &QLineEdit::textChanged, this, [this](const QString& t) { showRows(PostcodeLookup::By::Area, t); });
    connect(m_code, &QLineEdit::textChanged, this,
            [this](const QString& t) { showRows(PostcodeLookup::By::Postcode, t); });

    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("GridPostCode"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("区号"), QStringLiteral("省名"), QStringLiteral("县市名"), QStringLiteral("邮政编码")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto* refreshButton = new QPushButton(QStringLiteral("刷新"), this);
    refreshButton->setObjectName(QStringLiteral("BtnRefresh"));
    auto* back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("BtnClose"));
    connect(refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(refreshButton);
    buttons->addWidget(back);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(help);
    layout->addWidget(conditions);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(560, 520);
    refresh();
    m_area->setFocus();
}

TFrmPostCodeQuery::~TFrmPostCodeQuery() = default;

void TFrmPostCodeQuery::refresh()
{
    showRows(PostcodeLookup::By::Area, QString());
}

void TFrmPostCodeQuery::showRows(PostcodeLookup::By by, const QString& text)
{
    SafetyNet::run(m_services.prompter(), this, [&] {
        const QList<PostcodeRow> rows = PostcodeLookup::find(*m_reference, by, text);
        m_grid->setRowCount(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            const PostcodeRow& row = rows.at(r);
            const QStringList cells = {row.areaNo, row.province, row.county, row.postcode};
            for (int c = 0; c < 4; ++c)
                m_grid->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        }
    });
}

// --------------------------------------------------------------- identity card

TFrmIDCardQuery::TFrmIDCardQuery(Services& services, std::unique_ptr<Database> reference, QWidget* parent)
    : QDialog(parent), m_services(services), m_reference(std::move(reference))
{
    setObjectName(QStringLiteral("FrmIDCardQuery"));
    setWindowTitle(QStringLiteral("身份证校验"));
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("edtNumber"));
    m_number->setMaxLength(18);
    auto* find = new QPushButton(QStringLiteral("查询"), this);
    find->setObjectName(QStringLiteral("BtnQuery"));
    find->setDefault(true);
    m_result = new QPlainTextEdit(this);
    m_result->setObjectName(QStringLiteral("memResult"));
    m_result->setReadOnly(true);
    auto* back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("BtnClose"));
    back->setAutoDefault(false);
    connect(find, &QPushButton::clicked, this, [this] { query(); });
    connect(back, &QPushButton::clicked, this, &QDialog::reject);

    auto* input = new QHBoxLayout;
    input->addWidget(new QLabel(QStringLiteral("请输入身份证号码："), this));
    input->addWidget(m_number, 1);
    input->addWidget(find);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(input);
    layout->addWidget(m_result, 1);
    layout->addLayout(buttons);
    resize(460, 280);
    m_number->setFocus();
}

TFrmIDCardQuery::~TFrmIDCardQuery() = default;

void TFrmIDCardQuery::query()
{
    m_result->clear();
    SafetyNet::run(m_services.prompter(), this, [this] {
        const IdCardReport report = IdCard::check(*m_reference, m_number->text());
        if (report.refusal) {
            m_services.prompter().inform(this, *report.refusal);
            m_number->setFocus();
            return;
        }
        m_result->setPlainText(report.lines.join(QLatin1Char('\n')));
    });
}

} // namespace qm
