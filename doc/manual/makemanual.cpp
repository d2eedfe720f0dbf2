// Turns the user manual's HTML page (and the pictures it names, relative to it) into the PDF that
// Help > User manual opens. Run at build time on the offscreen platform:
//
//     makemanual manual.html Zelk3help.pdf
//
// Exit status 0 when the PDF was written; 1 with a message on standard error otherwise.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPair>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: makemanual PAGE.html OUT.pdf\n");
    return 1;
  }
  const QString page = QString::fromLocal8Bit(argv[1]);
  const QString out = QString::fromLocal8Bit(argv[2]);
  QFile in(page);
  if (!in.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "makemanual: cannot read %s\n", argv[1]);
    return 1;
  }
  const QString html = QString::fromUtf8(in.readAll());
  // Every picture the page names is read here (relative to the page) and handed to the document,
  // which then needs no file access of its own; a missing one stops the run: the text layout
  // cannot size it.
  const QString folder = QDir(QFileInfo(page).absolutePath()).canonicalPath() + QStringLiteral("/");
  static const QRegularExpression source(QStringLiteral("<img[^>]*\\ssrc=\"([^\"]+)\""));
  QList<QPair<QString, QImage>> pictures;
  for (auto it = source.globalMatch(html); it.hasNext();) {
    const QString name = it.next().captured(1);
    const QImage picture(folder + name);
    if (picture.isNull()) {
      std::fprintf(stderr, "makemanual: the picture %s is missing or unreadable\n", qPrintable(name));
      return 1;
    }
    pictures.append({name, picture});
  }

  // Written to a temporary name first, so that a failed run leaves no half-written manual.
  const QString part = out + QStringLiteral(".part");
  {
    QPdfWriter writer(part);
    writer.setTitle(QStringLiteral("Zelk 3.2 User manual"));
    writer.setCreator(QStringLiteral("Zelk"));
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 16, 18, 16),
                                     QPageLayout::Millimeter));
    QTextDocument doc;
    for (const auto& [name, picture] : pictures) doc.addResource(QTextDocument::ImageResource, QUrl(name), picture);
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPointSizeF(10);
    doc.setDefaultFont(body);
    doc.setHtml(html);
    // print() lays the text out on the writer's pages and numbers them
    doc.print(&writer);
  }
  if (!QFileInfo(part).isFile() || QFileInfo(part).size() < 1000) {
    std::fprintf(stderr, "makemanual: the PDF was not written\n");
    QFile::remove(part);
    return 1;
  }
  QFile::remove(out);
  if (!QFile::rename(part, out)) {
    std::fprintf(stderr, "makemanual: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
