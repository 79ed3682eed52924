#include "Ufchoix1.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace zepxfer {

Tfchoix1::Tfchoix1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fchoix1"));
    setWindowTitle(QStringLiteral(" DownLoad / UpLoad"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* box = new QVBoxLayout(this);
    download = new QRadioButton(QStringLiteral("DownLoad"), this);
    download->setObjectName(QStringLiteral("download"));
    upload = new QRadioButton(QStringLiteral("UpLoad"), this);
    upload->setObjectName(QStringLiteral("upload"));
    box->addWidget(download);
    box->addWidget(upload);
    connect(download, &QRadioButton::clicked, this, [this] { done(kChoiceDownload); });
    connect(upload, &QRadioButton::clicked, this, [this] { done(kChoiceUpload); });
    setFixedSize(sizeHint().expandedTo(QSize(220, 0)));
}

} // namespace zepxfer
