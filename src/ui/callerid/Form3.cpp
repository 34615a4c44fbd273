#include "ui/callerid/Form3.h"

#include "ui/common/screen_centre.h"
#include "ui/common/twips.h"

#include <QLabel>
#include <QTimer>

using namespace Qt::StringLiterals;

QPointer<Form3> Form3::s_loaded;

Form3::Form3(const QString &popuptext)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"Form3"_s);
    centreOnFirstShow(this);
    setWindowTitle(u"Anruf"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(Twips::size(8970, 975));

    m_label1 = new QLabel(labelText(popuptext), this);
    m_label1->setObjectName(u"Label1"_s);
    QFont font(u"Arial"_s);
    font.setPointSizeF(9.75);
    font.setBold(true);
    m_label1->setFont(font);
    // The text comes from the line and the phone book: a name such as "<b>"
    // or "&lt;" is shown as written, never read as markup.
    m_label1->setTextFormat(Qt::PlainText);
    // The window keeps its size; a call text longer than a line wraps inside
    // it instead of running off its edge.
    m_label1->setWordWrap(true);
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label1->setGeometry(Twips::toPixels(120), Twips::toPixels(120), width() - 2 * Twips::toPixels(120),
                          height() - Twips::toPixels(120));

    auto *timer1 = new QTimer(this);
    timer1->setObjectName(u"Timer1"_s);
    timer1->setSingleShot(true);
    connect(timer1, &QTimer::timeout, this, &QWidget::close);
    timer1->start(10000);
}

QString Form3::labelText(const QString &popuptext)
{
    // "%0A" typed into a label, a name or an area breaks the line here, as it
    // does on the box.
    return QString(popuptext).replace(u"%0A"_s, u"\n"_s);
}

Form3 *Form3::showCall(const QString &popuptext)
{
    if (!s_loaded)
        s_loaded = new Form3(popuptext);
    s_loaded->show();
    s_loaded->RaiseWindow();
    return s_loaded;
}

void Form3::RaiseWindow()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}
