// IoPage: the I/O page and the teaching page's output panel: the 72 output switches (handlers
// generated from one table), the extended-output button and the output panel's paging. The
// switching itself is the screen's IOSet, run on the controller service. GUI thread only.
#pragma once

#include "ui/io/io_page_indicators.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QAbstractButton;
class QLabel;
class QWidget;

namespace pendant {

class IOSet;

class IoPage {
public:
    // The pages of the teaching page's output panel, by tchOutPage_CHECK.
    enum TchOutPage { TCH_DO_PAGE1 = 0, TCH_DO_PAGE2 = 1, TCH_DO_PAGE3 = 2, TCH_DO_PAGE4 = 3, TCH_AO_PAGE1 = 4 };

    // `form` is the main form's top widget (its I/O and teaching pages are looked up there);
    // `show_status` (may be empty) puts an ordinary message on the status line; `show_failure`
    // (may be empty: `show_status` then) tells a switch the controller refused or did not answer. Throws ui::FormError
    // naming a missing button. `io` must outlive this.
    IoPage(IOSet& io, QWidget* form, std::function<void(const QString&)> show_status,
           std::function<void(const QString&)> show_failure = {});
    // Drops the page's switching still queued and waits for one under way.
    ~IoPage();
    IoPage(const IoPage&) = delete;
    IoPage& operator=(const IoPage&) = delete;

    // Input indicators disabled, unchecked, checkable; the I/O page's outputs and the extended
    // output button connected; DO1to16Widget shown.
    void IO_init();
    // The teaching page's 36 output check boxes and the AO buttons checkable; the check boxes
    // and the two paging buttons connected; panel on its first page.
    void Tch_IO_init();
    // The output handler of that name ("clicked_DO5_Btn", "clicked_tchOutBtn_12", ...), or an
    // empty function. All 72 come from one table.
    [[nodiscard]] std::function<void()> output_handler(const QString& handler_name);
    [[nodiscard]] std::vector<QString> output_handler_names() const;
    void DOExtendOutputPushBtn_clicked();
    void IObtn_Up_select();
    void IObtn_Down_select();
    [[nodiscard]] int tchOutPage_CHECK() const { return tch_out_page_; }

    // One family of output switches (table in io_page.cpp).
    struct OutputFamily;

private:
    // Switches the output on the controller service; `button` (may be null) stays disabled
    // until the controller's answer is shown.
    void clicked_output(const OutputFamily& family, int n, QPointer<QAbstractButton> button = nullptr);
    void connect_families(bool teaching_page);
    void show_tch_out_page(int state);

    IOSet& io_;
    QPointer<QWidget> form_;
    std::function<void(const QString&)> show_status_;
    std::function<void(const QString&)> show_failure_;
    IoPageButtons buttons_;
    int tch_out_page_ = TCH_DO_PAGE1;
    std::map<QString, std::function<void()>> handlers_;
};

}  // namespace pendant
