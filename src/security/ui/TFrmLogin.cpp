/*
 * Shows the login dialog: a banner, an icon list of operators from LoginService, the account and
 * password boxes and a remember checkbox. The list and the account box follow each other, and
 * m_following stops selectCode's own selection changes from being copied back into the box. When
 * the service has a remembered token, the password box holds kPlaceholder and m_placeholder stays
 * set until the first edit drops it, so tryLogIn asks for the token instead of sending a password.
 * A refused login shows the service's reason and focuses the field it names; a successful one
 * keeps the session effects and accepts.
 */
#include "security/ui/TFrmLogin.h"

#include "security/Services.h"
#include "store/DbError.h"
#include "widgets/SafetyNet.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace qm {

namespace {

// Stands for the remembered login in the password box; never a password.
const QString kPlaceholder(8, QLatin1Char('*'));

// A person; a disabled account is greyed and struck through.
QIcon userIcon(bool disabled)
{
    // Drawn on a 48-pixel square to match the list's icon size.
    const int s = 48;
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = disabled ? QColor(150, 150, 150) : QColor(52, 110, 190);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawEllipse(QRectF(16, 5, 16, 16));
    QPainterPath torso;
    torso.moveTo(8, 44);
    torso.cubicTo(8, 26, 40, 26, 40, 44);
    torso.closeSubpath();
    p.drawPath(torso);
    // The disabled variant puts a red circle and a diagonal bar over the grey figure.
    if (disabled) {
        p.setPen(QPen(QColor(200, 30, 30), 4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(4, 4, 40, 40));
        p.drawLine(QPointF(10, 38), QPointF(38, 10));
    }
    return QIcon(pm);
}

} // namespace

TFrmLogin::TFrmLogin(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services), m_service(services)
{
    setObjectName(QStringLiteral("TFrmLogin"));
    setWindowTitle(QStringLiteral("登录系统"));
    // Keeps the login above the program's other windows.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* banner = new QLabel(Services::appTitle(), this);
    banner->setObjectName(QStringLiteral("Image1"));
    banner->setAlignment(Qt::AlignCenter);
    banner->setMinimumHeight(56);
    QFont bannerFont = banner->font();
    bannerFont.setPointSizeF(bannerFont.pointSizeF() * 1.6);
    bannerFont.setBold(true);
    banner->setFont(bannerFont);
    banner->setStyleSheet(QStringLiteral("QLabel { color: white; background: qlineargradient(x1:0, y1:0, x2:1, "
                                         "y2:0, stop:0 #1f4f8f, stop:1 #4a8bd6); }"));

    ListView1 = new QListWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // Icon mode with a fixed 96x80 cell and static movement gives a grid of operators that cannot
    // be dragged around.
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setIconSize(QSize(48, 48));
    ListView1->setGridSize(QSize(96, 80));
    ListView1->setMovement(QListView::Static);
    ListView1->setResizeMode(QListView::Adjust);
    ListView1->setWordWrap(true);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setMinimumHeight(170);

    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    LabeledEdit1->setMaxLength(50);
    LabeledEdit2 = new QLineEdit(this);
    LabeledEdit2->setObjectName(QStringLiteral("LabeledEdit2"));
    LabeledEdit2->setEchoMode(QLineEdit::Password);
    // The filter lets eventFilter see the first key pressed on the placeholder before the line
    // edit inserts it.
    LabeledEdit2->installEventFilter(this);
    CheckBox1 = new QCheckBox(QStringLiteral("记住我的密码(&R)"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    AdvGlowButton1 = new QPushButton(QStringLiteral("确定"), this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    // As the default button, this takes Enter from either line edit; Cancel has autoDefault off,
    // so giving it the focus does not move Enter to it.
    AdvGlowButton1->setDefault(true);
    AdvGlowButton2 = new QPushButton(QStringLiteral("取消"), this);
    AdvGlowButton2->setObjectName(QStringLiteral("AdvGlowButton2"));
    AdvGlowButton2->setAutoDefault(false);

    auto* form = new QFormLayout;
    auto* accountLabel = new QLabel(QStringLiteral("用户帐号："), this);
    accountLabel->setBuddy(LabeledEdit1);
    auto* passwordLabel = new QLabel(QStringLiteral("登录密码："), this);
    passwordLabel->setBuddy(LabeledEdit2);
    form->addRow(accountLabel, LabeledEdit1);
    form->addRow(passwordLabel, LabeledEdit2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    buttons->addWidget(AdvGlowButton1);
    buttons->addWidget(AdvGlowButton2);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 12);
    body->addWidget(ListView1);
    body->addLayout(form);
    body->addLayout(buttons);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(banner);
    root->addLayout(body);
    resize(440, 400);

    // The account box and checkbox are prefilled, but the password box only ever gets
    // kPlaceholder, and only when a token exists.
    const RememberedLogin& remembered = m_service.remembered();
    LabeledEdit1->setText(remembered.userCode);
    CheckBox1->setChecked(remembered.keepPassword);
    if (remembered.hasToken()) {
        LabeledEdit2->setText(kPlaceholder);
        m_placeholder = true;
    }
    // The account text set above does not select a list item here, because textChanged is
    // connected only further down; showEvent makes the first selection.
    fillUsers();

    // Selection, not the current item: a list that gets the focus makes its
    // first item current without anyone choosing it.
    connect(ListView1, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = ListView1->selectedItems();
        if (!chosen.isEmpty())
            onItemChosen(chosen.first());
    });
    // Clicking the item that is already selected changes no selection, so this is what copies its
    // code back after the user has edited the box.
    connect(ListView1, &QListWidget::itemClicked, this, &TFrmLogin::onItemChosen);
    connect(LabeledEdit1, &QLineEdit::textChanged, this, &TFrmLogin::onAccountChanged);
    // textEdited rather than textChanged, so the setText calls in dropPlaceholder and
    // onPasswordEdited do not run this slot again.
    connect(LabeledEdit2, &QLineEdit::textEdited, this, &TFrmLogin::onPasswordEdited);
    connect(AdvGlowButton1, &QPushButton::clicked, this, &TFrmLogin::tryLogIn);
    connect(AdvGlowButton2, &QPushButton::clicked, this, &TFrmLogin::reject);
    // Enter in either box is "确定" through the default button.
}

void TFrmLogin::fillUsers()
{
    QList<LoginUser> users;
    // If the call does not complete, users stays empty and the list stays empty, but an account
    // can still be typed.
    SafetyNet::run(m_services.prompter(), this, [&] {
        users = m_service.users();
    });
    const QIcon active = userIcon(false);
    const QIcon disabled = userIcon(true);
    for (const LoginUser& u : users) {
        auto* item = new QListWidgetItem(u.disabled ? disabled : active, u.name, ListView1);
        // selectCode matches against this code and onItemChosen copies it into the account box.
        item->setData(CodeRole, u.code);
        item->setData(ImageRole, u.disabled ? 1 : 0);
        item->setToolTip(QStringLiteral("用户名称：%1\n用户编号：%2").arg(u.name, u.code));
    }
}

void TFrmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centres the dialog on its own screen, or on the primary screen when it has none, each time
    // it is shown.
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    // Case-sensitive here, whereas typing in the account box matches without regard to case.
    selectCode(LabeledEdit1->text(), Qt::CaseSensitive);
    // An empty account gets the focus; an account with a password or the placeholder focuses the
    // list; otherwise the password box.
    if (LabeledEdit1->text().trimmed().isEmpty())
        LabeledEdit1->setFocus();
    else if (!LabeledEdit2->text().isEmpty())
        ListView1->setFocus();
    else
        LabeledEdit2->setFocus();
}

void TFrmLogin::selectCode(const QString& code, Qt::CaseSensitivity cs)
{
    // Without this flag, selecting the match would write the item's code back into the box, so
    // typing "admin" that matches "ADMIN" would replace the user's text with "ADMIN".
    m_following = true;
    QListWidgetItem* found = nullptr;
    // The first matching item wins when codes repeat.
    for (int i = 0; i < ListView1->count() && !found; ++i)
        if (ListView1->item(i)->data(CodeRole).toString().compare(code, cs) == 0)
            found = ListView1->item(i);
    if (found) {
        ListView1->setCurrentItem(found);
        ListView1->scrollToItem(found);
    } else {
        // With no match the selection is cleared, so the list never shows a different operator
        // from the one in the box.
        ListView1->clearSelection();
    }
    m_following = false;
}

void TFrmLogin::onItemChosen(QListWidgetItem* item)
{
    if (m_following || !item)
        return;
    const QString code = item->data(CodeRole).toString();
    // Skipping an identical code avoids a textChanged round trip through selectCode.
    if (LabeledEdit1->text() != code)
        LabeledEdit1->setText(code);
}

void TFrmLogin::onAccountChanged(const QString& text)
{
    selectCode(text, Qt::CaseInsensitive);
}

// Backspace and Delete clear the placeholder and are consumed, so they remove nothing more. A
// printable key clears it and passes through, so it becomes the first character. Other keys such
// as arrows, Tab or Enter leave the placeholder in place.
bool TFrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    // The first key that edits the placeholder starts a fresh password.
    if (watched == LabeledEdit2 && m_placeholder && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
            dropPlaceholder();
            return true;
        }
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            dropPlaceholder();
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmLogin::onPasswordEdited(const QString& text)
{
    // Edited some other way (pasting, the context menu): whatever is left of
    // the placeholder is not part of the password.
    if (!m_placeholder)
        return;
    m_placeholder = false;
    // For example, "abc" pasted after the placeholder gives "********abc", which leaves "abc". If
    // the placeholder was partly replaced, no whole copy is found and the text stays as it is.
    // setText does not emit textEdited, so this does not run again.
    QString typed = text;
    typed.remove(kPlaceholder);
    LabeledEdit2->setText(typed);
}

void TFrmLogin::dropPlaceholder()
{
    m_placeholder = false;
    LabeledEdit2->clear();
}

void TFrmLogin::tryLogIn()
{
    LoginRequest request;
    request.account = LabeledEdit1->text();
    request.useRememberedToken = m_placeholder;
    // With the placeholder, no password text is sent; the request only asks for the remembered
    // token.
    request.password = m_placeholder ? QString() : LabeledEdit2->text();
    request.keepPassword = CheckBox1->isChecked();

    LoginOutcome outcome;
    // If the service call does not complete, the dialog stays open with nothing changed.
    if (!SafetyNet::run(m_services.prompter(), this, [&] {
        outcome = m_service.logIn(request);
    }))
        return;
    if (!outcome.loggedIn) {
        m_services.prompter().ask(this, outcome.refusal);
        // Any other LoginField value leaves the focus where it is.
        if (outcome.focus == LoginField::Account) {
            LabeledEdit1->setFocus();
            LabeledEdit1->selectAll();
        } else if (outcome.focus == LoginField::Password) {
            LabeledEdit2->setFocus();
            LabeledEdit2->selectAll();
        }
        return;
    }
    // Effects are only stored on success, which is why effects() is meaningful only after a login.
    m_effects = outcome.effects;
    m_loggedIn = true;
    accept();
}

} // namespace qm
