#include "platform/Platform.h"

#include <QOpenGLContext>

QT_BEGIN_NAMESPACE
// Exported by Qt GUI for modules such as Qt WebEngine. Qt's only public way to a shared context is
// Qt::AA_ShareOpenGLContexts, which must be set before the application object exists and then makes
// every start create a context (some 80 ms on a software renderer) for a web window that is seldom
// opened; this sets the same context later, when the web window first needs it.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace Platform {

void setGlobalShareContext(QOpenGLContext *context)
{
    qt_gl_set_global_share_context(context);
}

} // namespace Platform
