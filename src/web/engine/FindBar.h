#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;
class QWebEngineFindTextResult;
class QWebEngineView;

// The bar that finds text in the page, along the top right of the browser area: a box for the text,
// 上一个 and 下一个, how many were found, and 关闭. It finds as the text is typed; Enter finds the next,
// Shift+Enter the previous.
class FindBar : public QFrame
{
    Q_OBJECT
public:
    explicit FindBar(QWebEngineView *view);

    // Shows the bar with its text selected and the focus in it.
    void open();
    // Hides the bar, takes the marks of what was found off the page and gives the page the focus.
    void close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find(bool backward);
    void showResult(const QWebEngineFindTextResult &result);
    void place();

    QWebEngineView *m_view = nullptr;
    QLineEdit *m_text = nullptr;
    QLabel *m_result = nullptr;
};
