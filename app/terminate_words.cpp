#include "app/terminate_words.h"

namespace pendant {

QString terminate_advice(TerminateCause cause, const QString& address) {
    switch (cause) {
    case TerminateCause::Closed:
        return QStringLiteral(
            "What happened: the pendant program was closed.\n"
            "What to do: switch the pendant off and on again to start it again.");
    case TerminateCause::LinkLost:
        return QStringLiteral(
            "What happened: the controller stopped answering the pendant (a cable pulled, the network down, or the "
            "controller switched off or restarting).\n"
            "What to do: check the pendant cable and that the controller is on, then switch the pendant off and on "
            "again.");
    case TerminateCause::AddressMissing:
        return QStringLiteral(
                   "What happened: the pendant's network did not get its address %1 within about a minute.\n"
                   "What to do: check the pendant's network cable and its address setting, then switch the pendant "
                   "off and on again.")
            .arg(address);
    case TerminateCause::Failed: break;
    }
    return QStringLiteral(
        "What happened: the pendant stopped on the error above.\n"
        "What to do: note the message, check the pendant cable and the controller, then switch the pendant off and "
        "on again. If it happens again, send the Infolog file to service.");
}

QString lost_link_message(const QString& host, const QString& why) {
    QString message = QStringLiteral("The pendant lost its link to the controller %1").arg(host);
    if (!why.isEmpty()) message += QStringLiteral(":\n") + why;
    return message;
}

}  // namespace pendant
