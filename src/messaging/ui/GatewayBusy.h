#pragma once

class QWidget;

namespace qm {

class SmsGateway;

// While a call of `gateway` waits for the provider the program shows the
// busy cursor and a small modal box over `parent` whose "取消" stops the
// wait; the window beneath keeps painting.
void ShowGatewayCallsOver(SmsGateway& gateway, QWidget* parent);

} // namespace qm
