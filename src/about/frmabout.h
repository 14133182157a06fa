#pragma once

#include <QDialog>

class Desktop;

// The about window: the program's version and the link to the maker's web site.
class frmAbout final : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(Desktop& desktop, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Desktop& desktop_;
    int ruleY_ = 0;
};
