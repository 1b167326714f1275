/*
 * Installs a watcher on the gateway that runs for each network reply the gateway hands it. For
 * each reply it sets the busy cursor and shows a modal progress box with no range. The box's
 * cancel aborts the reply. The reply's finished signal restores the cursor and schedules the box
 * for deletion.
 */
#include "messaging/ui/GatewayBusy.h"

#include "messaging/SmsGateway.h"

#include <QApplication>
#include <QNetworkReply>
#include <QPointer>
#include <QProgressDialog>

namespace qm {

void ShowGatewayCallsOver(SmsGateway& gateway, QWidget* parent)
{
    // QPointer becomes null if the parent is destroyed, so a later call does not parent the box to
    // a deleted widget.
    QPointer<QWidget> owner(parent);
    gateway.setWatcher([owner](QNetworkReply* reply) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        auto* box = new QProgressDialog(QStringLiteral("正在连接短信服务商，请稍候……"), QStringLiteral("取消"), 0, 0,
                                        owner);
        box->setObjectName(QStringLiteral("GatewayWait"));
        box->setWindowTitle(QStringLiteral("短信"));
        box->setWindowModality(Qt::ApplicationModal);
        box->setMinimumDuration(0);
        // Automatic close and reset are turned off, so only the reply's finished signal hides the
        // box.
        box->setAutoClose(false);
        box->setAutoReset(false);
        // Cancelling aborts the reply, which in turn emits finished, so the cleanup below runs in
        // both cases.
        QObject::connect(box, &QProgressDialog::canceled, reply, &QNetworkReply::abort);
        QObject::connect(reply, &QNetworkReply::finished, box, [box] {
            QApplication::restoreOverrideCursor();
            box->hide();
            box->deleteLater();
        });
        box->show();
    });
}

} // namespace qm
