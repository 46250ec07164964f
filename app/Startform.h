// The splash window shown for 1500 ms at start-up: a white panel with the
// program's banner and emblem.
#pragma once

#include <QWidget>

namespace velto {

class TzImage;

class TFormStart : public QWidget {
    Q_OBJECT
public:
    // Owner: the main window; the splash is centred on it.
    explicit TFormStart(QWidget* Owner = nullptr);

    QWidget* Panel1 = nullptr;
    TzImage* zImage1 = nullptr;
    TzImage* zImage2 = nullptr;
};

} // namespace velto
