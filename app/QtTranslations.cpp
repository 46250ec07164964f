#include "app/QtTranslations.h"

#include "common/Language.h"
#include "common/Paths.h"
#include "platform/PathUtil.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace velto {

namespace {

// The translator this unit put into force; it belongs to the application
// object and goes with it.
QPointer<QTranslator>& InstalledTranslator()
{
    static QPointer<QTranslator> translator;
    return translator;
}

bool SameName(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

} // namespace

QLocale::Language QtLanguageOf(const std::string& Name)
{
    const QString name = QString::fromStdString(Name).trimmed();
    if (name.isEmpty())
        return QLocale::AnyLanguage;
    // Past AnyLanguage and the C locale: the languages proper.
    for (int i = QLocale::C + 1; i <= QLocale::LastLanguage; ++i) {
        const auto language = static_cast<QLocale::Language>(i);
        if (SameName(QLocale::languageToString(language), name))
            return language;
        const QLocale locale(language);
        if (locale.language() == language && SameName(locale.nativeLanguageName(), name))
            return language;
    }
    return QLocale::AnyLanguage;
}

bool UseQtTranslations(const std::string& LanguageName, const QString& Folder)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    QTranslator* next = nullptr;
    if (const QLocale::Language language = QtLanguageOf(LanguageName); language != QLocale::AnyLanguage) {
        next = new QTranslator(app);
        const QString folder = Folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : Folder;
        if (!next->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            delete next;
            next = nullptr;
        }
    }
    QPointer<QTranslator>& current = InstalledTranslator();
    if (current) {
        QCoreApplication::removeTranslator(current);
        delete current.data();
    }
    current = next;
    if (next)
        QCoreApplication::installTranslator(next);
    return next != nullptr;
}

bool UseQtTranslationsOfActiveLanguage(const QString& Folder)
{
    // The language is known by its entry's name; a language file that no
    // entry names goes by its own name.
    const QString file = QString::fromStdString(fileNamePart(SprachDatei)).trimmed();
    for (const TSprach& s : Sprachen)
        if (SameName(QString::fromStdString(fileNamePart(toSlashes(s.Datei))).trimmed(), file)
            && QtLanguageOf(s.Name) != QLocale::AnyLanguage)
            return UseQtTranslations(s.Name, Folder);
    return UseQtTranslations(baseNamePart(SprachDatei), Folder);
}

} // namespace velto
