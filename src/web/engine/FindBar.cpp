/*
 * Floats a find bar at the top right of the view, parented like the download shelf to the view's
 * parent. Typing, the two buttons and Enter each call find, which asks the page to search and
 * shows the count when the page's answer comes back later. place sizes the bar to its contents and
 * pins it to the view's corner whenever the view moves or resizes or a new count changes its
 * width. close clears the page's marks with an empty search.
 */
#include "web/engine/FindBar.h"

#include "web/engine/ViewOverlay.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWebEngineFindTextResult>
#include <QWebEngineView>

namespace {

const QString kFind = QStringLiteral("查找：");
const QString kPrevious = QStringLiteral("上一个");
const QString kNext = QStringLiteral("下一个");
const QString kClose = QStringLiteral("关闭");
const QString kFound = QStringLiteral("第 %1 个，共 %2 个");
const QString kNotFound = QStringLiteral("找不到");

// The buttons take no focus, so a click leaves the focus in the text box and Enter keeps working
// there.
QPushButton *makeButton(const char *name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

FindBar::FindBar(QWebEngineView *view) : QFrame(ViewOverlay::parentFor(view)), m_view(view)
{
    setObjectName(QStringLiteral("findBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto *label = new QLabel(kFind, this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("findText"));
    m_text->setAccessibleName(QStringLiteral("查找"));
    label->setBuddy(m_text);
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("findResult"));
    QPushButton *previous = makeButton("findPrevious", kPrevious, this);
    QPushButton *next = makeButton("findNext", kNext, this);
    QPushButton *closeButton = makeButton("findClose", kClose, this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(label);
    layout->addWidget(m_text);
    layout->addWidget(m_result);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(closeButton);

    // Only edits by the user search; text set from code does not emit textEdited.
    connect(m_text, &QLineEdit::textEdited, this, [this] { find(false); });
    connect(previous, &QPushButton::clicked, this, [this] { find(true); });
    connect(next, &QPushButton::clicked, this, [this] { find(false); });
    connect(closeButton, &QPushButton::clicked, this, &FindBar::close);
    m_text->installEventFilter(this);
    view->installEventFilter(this);
    hide();
}

void FindBar::open()
{
    place();
    show();
    raise();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
}

void FindBar::close()
{
    // A second close does nothing, so it does not pull the focus back to the page from wherever it
    // has gone since.
    if (isHidden())
        return;
    hide();
    m_result->clear();
    // An empty search is how the page drops the marks of the last one.
    m_view->page()->findText(QString());
    m_view->setFocus(Qt::OtherFocusReason);
}

void FindBar::find(bool backward)
{
    // An emptied box clears the count and the page's marks instead of searching for nothing.
    if (m_text->text().isEmpty()) {
        m_result->clear();
        m_view->page()->findText(QString());
        return;
    }
    // The view may show another page by the time the answer comes; the answer goes to the bar if it is still there.
    m_view->page()->findText(m_text->text(), backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags(),
                             [bar = QPointer<FindBar>(this)](const QWebEngineFindTextResult &result) {
                                 if (bar)
                                     bar->showResult(result);
                             });
}

void FindBar::showResult(const QWebEngineFindTextResult &result)
{
    // An answer that arrives after the box was emptied would bring back an old count, so it is
    // dropped.
    if (m_text->text().isEmpty())
        return;
    // With the third of seven matches active, for example, this shows 第 3 个，共 7 个.
    m_result->setText(result.numberOfMatches() > 0 ? kFound.arg(result.activeMatch()).arg(result.numberOfMatches())
                                                   : kNotFound);
    place();
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift searches backward; returning true keeps the line edit from handling Enter
            // itself.
            find(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
    }
    // A hidden bar is not moved; open places it before showing it.
    if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && isVisible())
        place();
    return QFrame::eventFilter(watched, event);
}

void FindBar::place()
{
    // The size hint is refreshed for the current count first. The width is capped at the view's
    // width and the right edges line up: for a view area from 0 to 799 and a 300-wide bar, x = 799
    // + 1 - 300 = 500.
    adjustSize();
    const int width = std::min(sizeHint().width(), m_view->width());
    const QRect area = ViewOverlay::viewArea(this, m_view);
    setGeometry(area.right() + 1 - width, area.top(), width, sizeHint().height());
}
