#include "ui/teaching/speed_steps.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace pendant {

QString speed_unit(bool pitch, bool joints) {
    if (!pitch) return QStringLiteral("%");
    return joints ? QStringLiteral("\u00B0") : QStringLiteral("mm/\u00B0");
}

void wire_speed_steps(const SpeedStepWidgets& widgets) {
    QSlider* slider = widgets.slider;
    QObject::connect(widgets.minus, &QPushButton::clicked, slider,
                     [slider] { slider->triggerAction(QAbstractSlider::SliderSingleStepSub); });
    QObject::connect(widgets.plus, &QPushButton::clicked, slider,
                     [slider] { slider->triggerAction(QAbstractSlider::SliderSingleStepAdd); });
    // Every change of mode sets the slider's range or value, or one of the two choices.
    const auto show_unit = [widgets] {
        widgets.unit->setText(speed_unit(widgets.pitch->isChecked(), widgets.joints->isChecked()));
    };
    QObject::connect(slider, &QSlider::rangeChanged, widgets.unit, show_unit);
    QObject::connect(slider, &QSlider::valueChanged, widgets.unit, show_unit);
    QObject::connect(widgets.pitch, &QRadioButton::toggled, widgets.unit, show_unit);
    QObject::connect(widgets.joints, &QRadioButton::toggled, widgets.unit, show_unit);
    show_unit();
}

}  // namespace pendant
