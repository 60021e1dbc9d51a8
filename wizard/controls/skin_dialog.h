#pragma once

#include <QDialog>

#include "controls/skin_image.h"

// A dialog that paints a picture as its background, repeated across and down; without a
// picture it keeps the standard background. Pages, the frame and the notice box derive from it.
class CSkinDialog : public QDialog {
    Q_OBJECT
public:
    explicit CSkinDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    bool setBackgroundFile(const QString& path);
    bool setBackgroundResource(int id);
    bool setBackgroundResource(int id, const QString& type);

    const CSkinImage& background() const { return image_; }

    virtual void OnEnterForward() {}
    virtual int OnLeaveNext() { return -1; }
    virtual void OnEnterBack() {}
    virtual int OnLeaveBack() { return -1; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CSkinImage image_;
};
