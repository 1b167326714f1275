/*
 * Reads and writes the messaging options in the Settings key/value store, using the numeric keys
 * listed beside each SmsSettings field. read loads every stored setting in one call and picks out
 * its keys. Each window saves only its own keys. The settings window also pushes the send mode
 * into the session snapshot after the commit.
 */
#include "messaging/SmsSettings.h"

#include "store/Database.h"
#include "store/SessionSettings.h"
#include "store/Settings.h"

namespace qm {

namespace {
QString yesNo(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}
} // namespace

SmsSettings SmsSettings::read(Database& db)
{
    const QMap<int, QString> all = Settings(db).all();
    SmsSettings s;
    s.account = all.value(1034);
    s.password = all.value(1035);
    for (int i = 0; i < 4; ++i)
        s.templates[size_t(i)] = all.value(1036 + i);
    s.signature = all.value(1040);
    s.sendMode = all.value(1041).toInt();
    // Only the exact text "Y" counts as on; any other value, or a missing one, reads as off.
    s.noteAutoSign = all.value(1042) == u"Y";
    s.bulkAutoSign = all.value(1043) == u"Y";
    s.bulkContent = all.value(1044);
    // The value is trimmed and parsed as an integer, and any non-zero number means the head. Text
    // that does not parse gives 0, which means the tail. Saving writes "-1" or "0".
    s.signAtHead = all.value(1045).trimmed().toInt() != 0;
    s.gatewayAddress = all.value(1203).trimmed();
    return s;
}

void SmsSettings::saveSettingsWindow(Database& db, SessionSettings& session) const
{
    Settings settings(db);
    // The writes below are committed together by tx.commit().
    Transaction tx(db);
    settings.set(1034, account);
    settings.set(1035, password);
    for (int i = 0; i < 4; ++i)
        settings.set(1036 + i, templates[size_t(i)]);
    settings.set(1040, signature);
    settings.set(1041, QString::number(sendMode));
    settings.set(1045, signAtHead ? QStringLiteral("-1") : QStringLiteral("0"));
    settings.set(1203, gatewayAddress.trimmed());
    tx.commit();
    // The snapshot is refreshed only after the commit, so it matches what was stored.
    session.refresh(1041, QString::number(sendMode));
}

void SmsSettings::saveBulkWindow(Database& db, bool autoSign, const QString& content)
{
    Settings settings(db);
    Transaction tx(db);
    settings.set(1043, yesNo(autoSign));
    settings.set(1044, content);
    tx.commit();
}

void SmsSettings::saveNoteWindow(Database& db, bool autoSign)
{
    // A single write, so no transaction is opened.
    Settings(db).set(1042, yesNo(autoSign));
}

QString DefaultNoteTemplate()
{
    return QStringLiteral("[联系人]您好，您订的货已于[送货日期]发货，单号：[送货单号]。");
}

} // namespace qm
