#pragma once

#include "RecordingView.h"
#include "WidgetApp.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace velcora::test {

/// Saves a picture of the widget when VELCORA_SCREENSHOTS names a folder, to look at.
inline void SaveScreenshot(QWidget& widget, const std::string& name) {
    const QByteArray dir = qgetenv("VELCORA_SCREENSHOTS");
    if (!dir.isEmpty()) {
        widget.grab().save(QString::fromLocal8Bit(dir) + "/" + QString::fromStdString(name));
    }
}

} // namespace velcora::test
