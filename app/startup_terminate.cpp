#include "app/startup_terminate.h"

#include "ui/widgets/resource_paths.h"

#include <QEventLoop>
#include <QLabel>
#include <QPushButton>

namespace pendant {

TerminateScreen::TerminateScreen(QObject* parent)
    : QObject(parent), form_(ui::Form::load(QStringLiteral("Terminate.ui"))) {
    QWidget* root = form_.root();
    root->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    root->setGeometry(0, 0, 1280, 800);
    root->setStyleSheet(root->styleSheet() +
                        QStringLiteral("\nQWidget#%1 { border-image: url(%2); }")
                            .arg(root->objectName(), ui::image_path(QStringLiteral("Main/TP_GUI_BG.png"))));
    message_label_ = form_.get<QLabel>(QStringLiteral("exceptionMessageLbl"));
    advice_label_ = form_.get<QLabel>(QStringLiteral("terminateHint"));
    close_button_ = form_.get<QPushButton>(QStringLiteral("terminateCloseBtn"));
    connect(close_button_, &QPushButton::clicked, this, [this] { close_screen(0); });
}

int TerminateScreen::run(const QString& message, const QString& advice) {
    message_label_->setText(message);
    if (!advice.isEmpty()) advice_label_->setText(advice);
    form_.root()->show();
    form_.root()->raise();
    if (closed_) return result_;
    QEventLoop loop;
    loop_ = &loop;
    const int result = loop.exec();
    form_.root()->hide();
    return result;
}

void TerminateScreen::close_screen(int result) {
    closed_ = true;
    result_ = result;
    if (loop_) loop_->exit(result);
}

}  // namespace pendant
