// The desktop's opener: documents, web addresses and folders handed to xdg-open, whose result the
// program learns without waiting for it.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <memory>

#include "app/cocoaex.h"
#include "model/windows2.h"

namespace COCOAEX {

namespace {

OpenerFn openerHook;

// The argument xdg-open gets: a web address as it is, a local path as a file: URL.
QString openerArgument(const std::string& target) {
  const QString t = QString::fromStdString(target);
  return t.contains(QStringLiteral("://")) ? t : QUrl::fromLocalFile(t).toString(QUrl::FullyEncoded);
}

void runXdgOpen(const std::string& target, OpenerDone done) {
  auto answered = std::make_shared<bool>(false);
  auto answer = [answered, done = std::move(done)](bool ok) {
    if (*answered) return;
    *answered = true;
    if (done) done(ok);
  };
  // Owned by the application until it ends, however long that takes (xdg-open may wait for the
  // viewer it started, or take seconds to find that it has none): an opener still running when the
  // program quits is ended then (a viewer it started keeps running).
  auto* p = new QProcess(qApp);
  p->setProgram(QStringLiteral("xdg-open"));
  p->setArguments({openerArgument(target)});
  p->setProcessChannelMode(QProcess::ForwardedChannels);
  p->setStandardInputFile(QProcess::nullDevice());
  // the end is answered from a pass of the event loop of its own: not from inside start(), where a
  // program that is not there fails, nor from inside the process's signal
  auto ended = [p, answer](bool ok) {
    QMetaObject::invokeMethod(
        p,
        [p, answer, ok] {
          p->deleteLater();
          answer(ok);
        },
        Qt::QueuedConnection);
  };
  QObject::connect(p, &QProcess::finished, p, [ended](int code, QProcess::ExitStatus status) {
    ended(status == QProcess::NormalExit && code == 0);
  });
  QObject::connect(p, &QProcess::errorOccurred, p, [ended](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) ended(false);
  });
  p->start();
}

}  // namespace

void OPENEXTERNAL(const std::string& target, OpenerDone done) {
  if (openerHook) return openerHook(target, std::move(done));
  runXdgOpen(target, std::move(done));
}

void OPENEXTERNAL_OR_SAY(const std::string& target) {
  OPENEXTERNAL(target, [target](bool ok) {
    if (!ok) WINDOWS2::MESSAGEBOX("Unable to open " + target, "Error", WINDOWS2::MB_WARNING);
  });
}

void SETOPENERHOOK(OpenerFn fn) { openerHook = std::move(fn); }

bool OPENFINDER(const std::string& path) {
  // Only folders are shown: handing a file to the desktop would open or run it.
  const QFileInfo info(QString::fromStdString(path));
  if (path.empty() || !info.isDir()) {
    WINDOWS2::MESSAGEBOX("Unable to open " + path, "Error", WINDOWS2::MB_WARNING);
    return false;
  }
  OPENEXTERNAL_OR_SAY(info.absoluteFilePath().toStdString());
  return true;
}

}  // namespace COCOAEX
