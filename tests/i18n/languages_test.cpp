// The texts of German, Spanish, French and Portuguese against the catalogue's own examples, their
// plural rules, and the lookup's answers for what is not a key.

#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "core/async/virtual_scheduler.h"
#include "core/platform_errors.h"
#include "i18n/language_table.h"
#include "i18n/languages.h"
#include "i18n/locale_settings.h"
#include "i18n/texts/fieldEditor.h"
#include "i18n/texts/general.h"
#include "i18n/texts/strategies.h"
#include "i18n/translations.h"

#include <gtest/gtest.h>

#include "support/qstring_print.h"
#include "support/test_paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>
#include <span>

namespace velmora::i18n {
namespace {

// Gives the tree of a language, built on first use and then shared by all tests in the process, or
// null if the language is not in this build. The static map owns the trees and nothing removes
// them, so the returned pointer stays valid while tests run. Callers must check for null and
// either skip the language or fail.
const Translations* treeOf(AppLocale locale)
{
    static std::map<AppLocale, std::unique_ptr<Translations>> trees;
    const LanguageTable* table = builtInTable(locale);
    if (!table)
        return nullptr;
    // The map entry is made only after the table was found, so a language that is not built in
    // leaves no empty entry behind.
    auto& tree = trees[locale];
    if (!tree)
        tree = std::make_unique<Translations>(*table);
    return tree.get();
}

// One lookup and its answer. The arguments stay empty for a plain text, and the expected text is
// UTF-8.
struct Sample {
    AppLocale locale;
    const char* key;
    TextArgs args;
    const char* expected;
};

// A filled text, or the plain text for a sample without arguments.
QString read(const Translations& tree, const Sample& sample)
{
    // The kind of the value decides how it is read. Where a sample and its key do not fit
    // together, a marker in angle brackets comes back in place of the text, so the failed
    // comparison itself shows what was found.
    const TextValue value = tree[QString::fromUtf8(sample.key)];
    // Arguments given to a key that takes none would otherwise go unnoticed, because the plain
    // text would still match.
    if (value.kind() == TextValue::Kind::Text)
        return sample.args.empty() ? value.toText() : QStringLiteral("<plain text>");
    // A function is called even when the sample has no arguments; if the key needs some, the call
    // throws ArgumentError and the test fails there.
    if (value.kind() == TextValue::Kind::Function)
        return value(sample.args);
    // What is left is a missing key or a text built from spans, which this helper does not fill.
    return QStringLiteral("<%1>").arg(value.isNull() ? "null" : "rich");
}

// Each sample read in its language; languages not built in are left out.
void expectEach(std::span<const Sample> samples)
{
    for (const Sample& sample : samples) {
        const Translations* tree = treeOf(sample.locale);
        if (!tree)
            continue;
        // The language and key are added to the failure because the loop sits in a shared helper,
        // where the source position alone would not tell which sample failed.
        EXPECT_EQ(read(*tree, sample), QString::fromUtf8(sample.expected))
            << languageCode(sample.locale).toStdString() << " " << sample.key;
    }
}

// Covers plain texts, counted texts and texts with several arguments, with the counts picked
// around the edges of each language's plural rules.
TEST(LanguagesTest, TheCataloguesExamples)
{
    using L = AppLocale;
    // In "countOf" the noun follows the total and not n: German gives "1 von 12 Situationen" but
    // "0 von 1 Situation", and Spanish "3 de 1 situación". A zero form is used only where the key
    // has one, so folderStrategiesCount gives "Keine Strategien" for 0 while newStrategies gives
    // "0 neue Strategien". French keeps the singular for 0 and 1.5, Portuguese takes the plural
    // for 1.5. Numbers go in without grouping and with a decimal point, as in "1000000 messages"
    // and "1.5 message".
    const Sample samples[] = {
        { L::en, "activities.properties.tacklingShield", {}, "Tackling Shield" },
        { L::en, "activities.properties.preferredFoot", {}, "Preferred Foot" },
        { L::en, "activities.properties.shootingHand", {}, "Shooting Hand" },
        { L::en, "activities.properties.playingRole", {}, "Playing Role" },
        { L::en, "activities.properties.preferredZone", {}, "Preferred Zone" },
        { L::en, "activities.properties.playingStyle", {}, "Playing Style" },

        { L::de, "general.cancel", {}, "Abbrechen" },
        { L::de, "navigation.home", {}, "Startseite" },
        { L::de, "general.nSecondsAgo", { { "n", 5 } }, "vor 5s" },
        { L::de, "general.nMinutesAgo", { { "n", 3 } }, "vor 3m" },
        { L::de, "welcome.minutesAgo", { { "n", 3 } }, "vor 3m" },
        { L::de, "strategies.folderStrategiesCount", { { "n", 0 } }, "Keine Strategien" },
        { L::de, "strategies.folderStrategiesCount", { { "n", 1 } }, "1 Strategie" },
        { L::de, "strategies.folderStrategiesCount", { { "n", 2 } }, "2 Strategien" },
        { L::de, "home.player.newStrategies", { { "n", 0 } }, "0 neue Strategien" },
        { L::de, "home.player.newStrategies", { { "n", 1 } }, "1 neue Strategie" },
        { L::de, "home.coach.nMinutes", { { "n", 1 } }, "1 Min." },
        { L::de, "home.coach.nMinutes", { { "n", 5 } }, "5 Min." },
        { L::de, "library.ui.countOf", { { "n", 1 }, { "total", 12 } }, "1 von 12 Situationen" },
        { L::de, "library.ui.countOf", { { "n", 0 }, { "total", 1 } }, "0 von 1 Situation" },
        { L::de, "study.itemsCompleted", { { "done", 1 }, { "total", 4 } },
            "1 von 4 Strategien durchgearbeitet" },
        { L::de, "defaults.rugby.strategies.basicAttack.name", {}, "Einfacher Angriff" },
        { L::de, "defaults.handball.strategies.canayerBaseAvAr.name", {},
            "Zweiter Kreisläufer und Sperre gegen 6:0" },

        { L::es, "general.cancel", {}, "Cancelar" },
        { L::es, "library.ui.countOf", { { "n", 3 }, { "total", 1 } }, "3 de 1 situación" },
        { L::es, "library.ui.countOf", { { "n", 0 }, { "total", 0 } }, "0 de 0 situaciones" },
        { L::es, "library.ui.countOf", { { "n", 1 }, { "total", 3 } }, "1 de 3 situaciones" },
        { L::es, "library.ui.count", { { "n", 0 } }, "Sin situaciones" },
        { L::es, "library.ui.count", { { "n", 1 } }, "1 situación" },
        { L::es, "defaults.rugby.strategies.basicAttack.name", {}, "Ataque Básico" },

        { L::fr, "fieldEditor.layers.typeNames.player", {}, "Joueurs" },
        { L::fr, "comments.messageCount", { { "n", 0 } }, "0 message" },
        { L::fr, "comments.messageCount", { { "n", 1 } }, "1 message" },
        { L::fr, "comments.messageCount", { { "n", 1.5 } }, "1.5 message" },
        { L::fr, "comments.messageCount", { { "n", 2 } }, "2 messages" },
        { L::fr, "comments.messageCount", { { "n", 1000000 } }, "1000000 messages" },
        { L::fr, "library.ui.count", { { "n", 0 } }, "Aucune situation" },
        { L::fr, "library.ui.countOf", { { "n", 1 }, { "total", 3 } }, "1 sur 3 situations" },
        { L::fr, "welcome.minutesAgo", { { "n", 4 } }, "il y a 4min" },
        { L::fr, "comments.frameChip", { { "frame", 7 } }, "Image 7" },
        { L::fr, "defaults.rugby.strategies.basicAttack.name", {}, "Attaque de base" },

        { L::pt, "comments.inboxTitle", {}, "Perguntas do time" },
        { L::pt, "team.nFrames", { { "n", 1 } }, "1 quadro" },
        { L::pt, "team.nFrames", { { "n", 1.5 } }, "1.5 quadros" },
        { L::pt, "team.nFrames", { { "n", 2 } }, "2 quadros" },
        { L::pt, "general.nSecondsAgo", { { "n", 9 } }, "9s atrás" },
        { L::pt, "strategies.folderStrategiesCount", { { "n", 0 } }, "Sem estratégias" },
        { L::pt, "defaults.rugby.strategies.basicAttack.name", {}, "Ataque Básico" },
        { L::pt, "defaults.handball.strategies.canayerBaseAvAr.name", {},
            "Segundo pivô e ecrã contra a 6:0" },
    };
    expectEach(samples);
}

// The homes run on a computer: the coach's claim card and the player's message to the coach
// speak of it in every language, and of no phone.
TEST(TranslatedTexts, TheHomesSpeakOfThisComputerNotAPhone)
{
    using L = AppLocale;
    // For each language, the word both texts must contain and the word for a phone they must not.
    const struct {
        L locale;
        const char* computer;
        const char* phone;
    } words[] = {
        { L::en, "computer", "phone" },
        { L::de, "Computer", "Handy" },
        { L::es, "ordenador", "móvil" },
        { L::fr, "ordinateur", "téléphone" },
        { L::pt, "computador", "celular" },
    };
    for (const auto& each : words) {
        const Translations* tree = treeOf(each.locale);
        // Unlike the sample tests, this one needs each listed language in the build; a missing one
        // ends the test here and is not skipped.
        ASSERT_TRUE(tree);
        for (const char* key : { "home.coach.claim.title", "home.player.askCoachMessage" }) {
            // The expected text is left empty because read() never looks at it; only the words
            // inside the text are checked.
            const QString text = read(*tree, Sample { each.locale, key, {}, "" });
            SCOPED_TRACE(languageCode(each.locale).toStdString() + " " + key);
            // This search respects case, so the German word must appear with its capital letter.
            EXPECT_TRUE(text.contains(QString::fromUtf8(each.computer))) << text.toStdString();
            // Each text is searched for the phone words of other languages too, which catches a
            // phrase left untranslated. Case is ignored, and "phone" also finds longer words such
            // as "smartphone" or "téléphone".
            for (const char* phone : { each.phone, "Telefon", "teléfono", "telemóvel", "phone" })
                EXPECT_FALSE(text.contains(QString::fromUtf8(phone), Qt::CaseInsensitive))
                    << text.toStdString();
        }
    }
}

// Texts the catalogue words itself, where the files once held wording of their own: the
// Spanish achievements, built-in template names and labels, editor tools and team and plan
// labels, and German, French and Portuguese help and home texts.
TEST(TranslatedTexts, ReadAsTheCatalogueWordsThem)
{
    using L = AppLocale;
    // Some keys come in pairs with one wording, such as areaRed and areaBlue, and both are listed
    // because each is an entry of its own. The lineDrafts samples show that the plural changes
    // more than the noun: French goes from "Une séance est en brouillon et vous attend." for 1 to
    // "3 séances sont en brouillon et vous attendent." for 3. In libraryCheckMismatch the two
    // counts differ, 2 and 5, so swapped arguments would show.
    const Sample samples[] = {
        { L::es, "defaults.rugby.templates.fifteenPlayerLineup.name", {},
            "Alineación de 15 Jugadores" },
        { L::es, "defaults.rugby.templates.eightEightScrum.name", {}, "Melé 8v8" },
        { L::es, "defaults.rugby.templates.sevenManLineout.name", {}, "Touche de 7" },
        { L::es, "defaults.soccer.templates.elevenPlayerLineup.name", {},
            "Alineación de 11 Jugadores" },
        { L::es, "defaults.soccer.templates.cornerKickSetup.name", {}, "Organización de córner" },
        { L::es, "defaults.basketball.templates.fivePlayerLineup.name", {},
            "Alineación de 5 Jugadores" },
        { L::es, "defaults.basketball.templates.twoThreeZone.name", {}, "Zona 2-3" },
        { L::es, "defaults.handball.templates.sevenPlayerLineup.name", {},
            "Alineación de 7 Jugadores" },
        { L::es, "defaults.americanFootball.templates.shotgunVsNickel.name", {},
            "Shotgun abierto contra Nickel" },
        { L::es, "defaults.badminton.templates.singlesBasePositions.name", {},
            "Posiciones base en individuales" },
        { L::es, "defaults.tableTennis.templates.singlesReadyPositions.name", {},
            "Posiciones de espera en individuales" },
        { L::es, "defaults.tableTennis.templates.doublesServeReceive.name", {},
            "Saque y recepción en dobles" },
        // The drill named after a person names the same one in every language.
        { L::de, "defaults.tableTennis.strategies.rorarozoduFootwork.name", {},
            "Rorarozodu-Beinarbeit" },
        { L::es, "defaults.tableTennis.strategies.rorarozoduFootwork.name", {},
            "Ejercicio de pies Rorarozodu" },
        { L::es, "defaults.soccer.strategies.lawHorsJeu.labels.line46", {},
            "Penúltimo adversario al jugarse el balón" },
        { L::es, "defaults.soccer.strategies.lawHorsJeu.labels.line72", {},
            "Penúltimo adversario al jugarse el balón" },
        { L::es, "defaults.soccer.strategies.lawReglesEcoleCycle3.labels.areaRed", {}, "Área 6 m" },
        { L::es, "defaults.soccer.strategies.lawReglesEcoleCycle3.labels.areaBlue", {},
            "Área 6 m" },
        { L::es, "defaults.soccer.strategies.n14c4QuatreCibles.labels.zoneRed", {},
            "Zona del portero = de puntuación" },
        { L::es, "defaults.soccer.strategies.n14c4QuatreCibles.labels.zoneBlue", {},
            "Zona del portero = de puntuación" },
        { L::es, "defaults.soccer.strategies.pontonniers.labels.hoopLeft", {}, "Petos" },
        { L::es, "defaults.soccer.strategies.pontonniers.labels.hoopRight", {}, "Petos" },
        { L::es, "fieldEditor.tools.marker", {}, "Añadir marcador/cono de campo" },
        { L::es, "fieldEditor.tools.line", {}, "Dibujar línea recta" },
        { L::es, "fieldEditor.tools.arrow", {}, "Dibujar flecha direccional" },
        { L::es, "team.views", {}, "Vistas" },
        // The tab's label and the hint that names it agree again.
        { L::es, "team.pasteLink", {}, "Pegar Enlace" },
        { L::es, "team.usePasteLinkTab", {},
            "Por favor, usa la pestaña \"Pegar Enlace\" para unirte manualmente" },
        { L::es, "team.decryptingStrategy", {}, "Descifrando estrategia..." },
        { L::es, "training.typeMatch", {}, "Día de Partido" },

        { L::de, "discover.faqItems.addPlayersA", {},
            "Tippe im Strategie-Editor auf die \"+\"-Schaltfläche in der Werkzeugleiste, um das "
            "Objektmenü zu öffnen. Wähle einen Spielertyp (Angriff/Verteidigung) und tippe auf "
            "das Spielfeld, um ihn zu platzieren. Du kannst Spieler per Drag & Drop neu "
            "positionieren." },
        { L::de, "discover.faqItems.createAnimationsA", {},
            "Verwende die Timeline am unteren Rand des Editors. Füge neue Bilder hinzu, indem du "
            "auf die \"+\"-Schaltfläche tippst. Bewege Spieler in jedem Bild an verschiedene "
            "Positionen, und die App animiert die Bewegung zwischen den Bildern automatisch." },
        { L::pt, "discover.faqItems.addPlayersA", {},
            "No editor de estratégias, toque no botão \"+\" na barra de ferramentas para abrir o "
            "menu de objetos. Selecione um tipo de jogador (ataque/defesa) e toque no campo para "
            "posicioná-lo. Você pode arrastar jogadores para reposicioná-los." },
        { L::pt, "discover.faqItems.createAnimationsA", {},
            "Use a timeline na parte inferior do editor. Adicione novos quadros tocando no botão "
            "\"+\". Mova jogadores para diferentes posições em cada quadro e o app animará "
            "automaticamente o movimento entre os quadros." },
        { L::fr, "settings.cloudSync.libraryCheckMismatch",
            { { "missingOnDevice", 2 }, { "missingInCloud", 5 } },
            "Vérification : 2 manquant(s) sur l'appareil, 5 manquant(s) dans le cloud (détails "
            "dans le journal)" },
        { L::fr, "home.coach.lineDrafts", { { "n", 1 } },
            "Une séance est en brouillon et vous attend." },
        { L::fr, "home.coach.lineDrafts", { { "n", 3 } },
            "3 séances sont en brouillon et vous attendent." },
        { L::pt, "home.coach.lineDrafts", { { "n", 1 } },
            "Uma sessão está em rascunho esperando por você." },
        { L::pt, "home.coach.lineDrafts", { { "n", 3 } },
            "3 sessões estão em rascunho esperando por você." },
    };
    expectEach(samples);

    // Each achievement's name and the description with its threshold.
    struct Achievement {
        // The stem of two keys: "firstSteps" leads to firstStepsName and firstStepsDesc under
        // gamification.achievements.
        const char* id;
        const char* name;
        const char* description;
    };
    // The strategist and playmaker rows share the names "Estratega", "Estratega II" and "Estratega
    // III", so a name does not identify an achievement; only the id and the description tell them
    // apart.
    const Achievement achievements[] = {
        { "firstSteps", "Primeros Pasos", "Mira tu primera estrategia de equipo" },
        { "teamPlayer", "Jugador de Equipo", "Completa tu primera estrategia de equipo" },
        { "strategist", "Estratega", "Mira 5 estrategias de equipo" },
        { "strategist2", "Estratega II", "Mira 25 estrategias de equipo" },
        { "strategist3", "Estratega III", "Mira 50 estrategias de equipo" },
        { "completionist", "Perfeccionista", "Completa 10 estrategias de equipo" },
        { "completionist2", "Perfeccionista II", "Completa 25 estrategias de equipo" },
        { "studious", "Estudioso", "Pasa 1 hora viendo estrategias" },
        { "studious2", "Estudioso II", "Pasa 5 horas viendo estrategias" },
        { "studious3", "Estudioso III", "Pasa 10 horas viendo estrategias" },
        { "noteTaker", "Tomador de Notas", "Añade 5 notas" },
        { "noteTaker2", "Tomador de Notas II", "Añade 20 notas" },
        { "practitioner", "Practicante", "Marca 5 estrategias como practicadas" },
        { "practitioner2", "Practicante II", "Marca 20 estrategias como practicadas" },
        { "practitioner3", "Practicante III", "Marca 50 estrategias como practicadas" },
        { "bookmarker", "Marcador", "Marca 10 fotogramas como favoritos" },
        { "bookmarker2", "Marcador II", "Marca 50 fotogramas como favoritos" },
        { "quickLearner", "Aprendiz Rápido", "Completa 10 estrategias en la primera vista" },
        { "slowMotionPro", "Experto en Cámara Lenta", "Usa la cámara lenta 20 veces" },
        { "squadReady", "Equipo Listo", "Logra que 5 miembros se unan al equipo" },
        { "firstResponder", "Primer Respondedor", "Sé el primero en ver una nueva estrategia" },
        { "consistentContributor", "Colaborador Constante",
            "Mira estrategias cada semana durante 4 semanas" },
        { "planStudent", "Estudiante del plan", "Estudia un plan de entrenamiento completo" },
        { "planStudent2", "Estudiante del plan II", "Estudia 5 planes de entrenamiento completos" },
        { "planStudent3", "Estudiante del plan III",
            "Estudia 20 planes de entrenamiento completos" },
        { "playmaker", "Estratega", "Acierta 10 ejercicios" },
        { "playmaker2", "Estratega II", "Acierta 50 ejercicios" },
        { "playmaker3", "Estratega III", "Acierta 200 ejercicios" },
    };
    // Without Spanish in the build this block is passed over and the checks after it still run.
    if (const Translations* spanish = treeOf(L::es)) {
        for (const Achievement& a : achievements) {
            const QString base = QStringLiteral("gamification.achievements.") + a.id;
            EXPECT_EQ((*spanish)[base + QStringLiteral("Name")].toText(), QString::fromUtf8(a.name))
                << a.id;
            // The threshold is part of the written sentence and not an argument, so a changed
            // threshold needs a new text here.
            EXPECT_EQ((*spanish)[base + QStringLiteral("Desc")].toText(),
                QString::fromUtf8(a.description))
                << a.id;
        }
    }

    // The catalogue gives the team owner's warning its start and its end; the count between
    // them takes the plural forms.
    struct Framed {
        AppLocale locale;
        // Goes in as the argument "count" and picks between forms such as "1 equipo" and "3
        // equipos".
        int count;
        // Only the counted opening, up to the noun; the longer fixed part is added in the loop.
        const char* begins;
        const char* ends;
    };
    // Starts with a full stop because it is joined directly to the counted opening, as in "Eres
    // propietario de 1 equipo" followed by ". Un equipo con otros miembros se archiva".
    const char* const spanishStart
        = ". Un equipo con otros miembros se archiva: los miembros conservan todo lo compartido, "
          "pero ya nadie puede invitar ni transferir la propiedad; a los 30 días queda en solo "
          "lectura, a los 90 días se elimina";
    // The closing sentences do not change with the count, so the rows for 1 and 3 share them.
    const char* const spanishEnd = "Un equipo sin otros miembros se elimina de inmediato. "
                                   "Transfiere antes la propiedad si el equipo debe continuar.";
    const char* const germanStart
        = ". Ein Team mit weiteren Mitgliedern wird archiviert: Die Mitglieder behalten alles "
          "Geteilte, aber niemand kann mehr einladen oder die Eigentümerschaft übertragen; nach "
          "30 Tagen ist es schreibgeschützt, nach 90 Tagen wird es gelöscht";
    const char* const germanEnd = "Ein Team ohne weitere Mitglieder wird sofort gelöscht. "
                                  "Übertrage vorher die Eigentümerschaft, wenn das Team "
                                  "weiterbestehen soll.";
    const Framed framed[] = {
        { L::es, 1, "Eres propietario de 1 equipo", spanishEnd },
        { L::es, 3, "Eres propietario de 3 equipos", spanishEnd },
        { L::de, 1, "Du besitzt 1 Team", germanEnd },
        { L::de, 3, "Du besitzt 3 Teams", germanEnd },
    };
    for (const Framed& f : framed) {
        const Translations* tree = treeOf(f.locale);
        if (!tree)
            continue;
        // The key is a function of one named argument, so it is called here and not read as plain
        // text.
        const QString text
            = (*tree)[u"settings.account.deleteAccountTeamOwnerWarning"]({ { "count", f.count } });
        // Any language other than Spanish gets the German clause, so a row for a third language
        // needs its own start and a wider choice here.
        const QString start = QString::fromUtf8(f.begins)
            + QString::fromUtf8(f.locale == L::es ? spanishStart : germanStart);
        // The whole text is traced because the checks below look only at its start, end and
        // length.
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.startsWith(start)) << languageCode(f.locale).toStdString() << f.count;
        EXPECT_TRUE(text.endsWith(QString::fromUtf8(f.ends)));
        // The text must be more than ten characters longer than its start and end together. This
        // shows that something stands between them and that the two do not overlap, without fixing
        // the wording of that middle part.
        EXPECT_GT(text.size(), start.size() + QString::fromUtf8(f.ends).size() + 10)
            << "the clause between";
    }
}

// The Spanish captions, labels, branch names, names and descriptions of the built-in plays that
// the catalogue words itself, every one as it words it (the list in the fixture file).
TEST(TranslatedTexts, TheSpanishBuiltInPlaysAreTheirPartsWords)
{
    // The path is resolved from the source tree by the test support, so the fixture is read from
    // where it is kept with the tests.
    QFile file(
        test::sourcePath(QStringLiteral("tests/i18n/fixtures/spanish_built_in_play_texts.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each row is itself an array, with the key first and the expected Spanish text second.
    const QJsonArray rows = QJsonDocument::fromJson(file.readAll()).array();
    // A file that does not parse yields an empty array, and the loop would then pass without
    // checking anything. The lower bound turns that into a failure.
    ASSERT_GT(rows.size(), 300);
    const Translations* spanish = treeOf(AppLocale::es);
    // Spanish must be in the build for this test; its absence fails the test and does not skip it.
    ASSERT_TRUE(spanish);
    // Counts the rows that differ, so a long run of failures ends with one total.
    int differing = 0;
    for (const QJsonValue& row : rows) {
        const QString key = row.toArray().at(0).toString();
        const QString expected = row.toArray().at(1).toString();
        // A row of the wrong shape gives an empty key and stops the test here, before it can be
        // taken for a missing translation.
        ASSERT_TRUE(key.startsWith(QStringLiteral("defaults."))) << key.toStdString();
        const TextValue value = (*spanish)[key];
        // A missing key or one that takes arguments is given a marker, so it is reported as a
        // difference and is never read as text.
        const QString text = value.isText() ? value.toText() : QStringLiteral("<no text>");
        if (text != expected)
            ++differing;
        EXPECT_EQ(text, expected) << key.toStdString();
    }
    EXPECT_EQ(differing, 0);
}

// The typed accessors and the lookup by path must agree: the texts expected here are those that
// the German samples expect for the same keys.
TEST(LanguagesTest, TypedMembersGiveTheLanguagesTexts)
{
    const Translations* german = treeOf(AppLocale::de);
    if (!german)
        GTEST_SKIP() << "German is not built in";
    EXPECT_EQ(german->general().cancel(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(german->general().nSecondsAgo(5), QStringLiteral("vor 5s"));
    // The typed call goes through the plural rule as well, so 0 picks the zero form.
    EXPECT_EQ(german->strategies().folderStrategiesCount(0), QStringLiteral("Keine Strategien"));
    // The accessor returns the same object on each call, so a reference to a section can be held
    // and compared by address.
    EXPECT_EQ(&german->general(), &german->general());
    // The player types are read by a name given at run time, so this section is a map with value()
    // and has no member for each type.
    EXPECT_EQ(german->fieldEditor().layers().typeNames().value(QStringLiteral("player")),
        QStringLiteral("Spieler"));
}

// The product's web domain comes from the build in every language.
TEST(LanguagesTest, TheWebDomainIsTheBuildSetting)
{
    // The macro must expand to a string literal, since QStringLiteral accepts nothing else.
    const QString domain = QStringLiteral(VELMORA_WEB_DOMAIN);
    for (AppLocale locale : kAppLocales) {
        const Translations* tree = treeOf(locale);
        if (!tree)
            continue;
        SCOPED_TRACE(languageCode(locale).toStdString());
        // The sheet's line must end with the domain, so nothing may follow it, while the next two
        // texts may hold it anywhere.
        EXPECT_TRUE(
            (*tree)[u"planner.sheet.madeWith"].toText().endsWith(QStringLiteral(" · ") + domain));
        EXPECT_TRUE((*tree)[u"appUpdate.downloadFromSite"].toText().contains(domain));
        // The invite hint must show the domain within a full join address, with the scheme before
        // it and the path directly after it.
        EXPECT_TRUE((*tree)[u"team.inviteLinkHint"].toText().contains(
            QStringLiteral("https://") + domain + QStringLiteral("/join?t=...")));
    }
}

TEST(LanguagesTest, InDaysWrapsTheCallersSpanByTheCount)
{
    // Text and style are both set so that the comparison below notices if either is lost when the
    // span is put into the sentence.
    const TextSpan days { QStringLiteral("3"), QStringLiteral("bold"), {} };
    const std::pair<AppLocale, const char*> cases[] = {
        { AppLocale::de, "in 3 Tagen" },
        { AppLocale::es, "en 3 días" },
        { AppLocale::fr, "dans 3 jours" },
        { AppLocale::pt, "em 3 dias" },
    };
    for (const auto& [locale, expected] : cases) {
        const Translations* tree = treeOf(locale);
        if (!tree)
            continue;
        const TextValue inDays = (*tree)[u"sharing.inDays"];
        // Only a rich function takes a span, so the kind is settled before rich() is called.
        ASSERT_EQ(inDays.kind(), TextValue::Kind::RichFunction);
        // The two arguments do separate work: the number 3 picks the plural form, and the span is
        // what appears in the sentence.
        const TextSpan span = inDays.rich(3, days);
        EXPECT_EQ(span.plainText(), QString::fromUtf8(expected));
        // The sentence is split around the caller's span, in German into "in ", "3" and " Tagen",
        // which puts the span at index 1. The size must hold before that index is read.
        ASSERT_EQ(span.children.size(), 3u);
        EXPECT_EQ(span.children[1], days) << "the caller's span goes in unchanged";
        // One day is the one form, in French 1.5 days too.
        const QString one = inDays.rich(1, days).plainText();
        EXPECT_NE(one, span.plainText().replace(QLatin1Char('3'), QLatin1Char('1')));
    }
    if (const Translations* french = treeOf(AppLocale::fr)) {
        // The count 1.5 selects the French singular while the span still prints its own "3",
        // giving "dans 3 jour". The odd phrase shows that the figure on screen comes from the span
        // and never from the count.
        EXPECT_EQ((*french)[u"sharing.inDays"].rich(1.5, days).plainText(),
            QStringLiteral("dans 3 jour"));
    }
}

// The rules over counts and the forms a text has: z = zero, o = one, x = other.
TEST(PluralRulesTest, CountsByFormsAndLanguage)
{
    using C = PluralCategory;
    // Each form is one bit: zero is 1, one is 2 and other is 4, so zoX is 1 + 2 + 4 = 7 and oX is
    // 2 + 4 = 6. The bit for other is set in each of the four masks, because it is the form the
    // rules fall back on.
    constexpr uint8_t zoX = 7, oX = 6, zX = 5, x = 4;
    struct Case {
        double count;
        // The forms the text offers; a rule may answer only with one of these.
        uint8_t present;
        C basic; // English, German, Spanish, Portuguese
        C french;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // For 0 the zero form wins where it exists. Without it, mask 6 gives other in the basic rule
    // but one in French, and mask 4 leaves only other. For 1 with mask 5 the one form is missing,
    // so both rules give other. French also takes one for 1.5, but 0.5 and -1 go to other there
    // too, and so does a count that is not a number.
    const Case cases[] = {
        { 0, zoX, C::Zero, C::Zero },
        { 0, oX, C::Other, C::One },
        { 0, zX, C::Zero, C::Zero },
        { 0, x, C::Other, C::Other },
        { 1, zoX, C::One, C::One },
        { 1, zX, C::Other, C::Other },
        { 1.5, zoX, C::Other, C::One },
        { 1.5, oX, C::Other, C::One },
        { 1.5, x, C::Other, C::Other },
        { 2, zoX, C::Other, C::Other },
        { -1, zoX, C::Other, C::Other },
        { 0.5, zoX, C::Other, C::Other },
        { 1000000, zoX, C::Other, C::Other },
        { 1000000, x, C::Other, C::Other },
        { nan, zoX, C::Other, C::Other },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The mask is an 8-bit integer, which a stream prints as a character; the cast makes the
        // trace show the number.
        SCOPED_TRACE(int(c.present));
        // These four languages share one expected column, and French alone has its own.
        for (AppLocale locale : { AppLocale::en, AppLocale::de, AppLocale::es, AppLocale::pt })
            EXPECT_EQ(pluralRuleFor(locale)(c.count, c.present), c.basic);
        EXPECT_EQ(pluralRuleFor(AppLocale::fr)(c.count, c.present), c.french);
    }
}

// A lookup answers only for a complete key in its exact spelling; the name of a group of texts is
// not a key.
TEST(LanguagesTest, WhatIsNoKeyIsNullInEveryLanguage)
{
    // The list mixes names of whole sections, maps and lists with near misses of "general.cancel"
    // that differ in case, a trailing space or a stray dot. The lookup must neither trim nor
    // ignore case, or one of these would find a text.
    const char16_t* misses[]
        = { u"general", u"fieldEditor.layers.typeNames", u"discover.tutorials.createFirstLearns",
              u"General.cancel", u"general.Cancel", u"GENERAL.CANCEL", u"general.cancel ",
              u"general.cancel.", u".general.cancel", u"", u"defaults.rugby", u"tutorial.steps",
              u"fieldEditor.feedback", u"auth.upgradePrompt", u"planner.teaserDesc" };
    for (AppLocale locale : kAppLocales) {
        const Translations* tree = treeOf(locale);
        if (!tree)
            continue;
        for (const char16_t* miss : misses)
            EXPECT_TRUE((*tree)[miss].isNull()) << languageCode(locale).toStdString() << " "
                                                << QString::fromUtf16(miss).toStdString();
        // This and the next check are the counterpart to the misses: the map and the list give
        // null by their own names, yet their entries are found, so the null does not come from an
        // empty section.
        EXPECT_FALSE((*tree)[u"fieldEditor.layers.typeNames.player"].isNull());
        // A list entry is addressed by its index, counted from 0, as the last part of the key.
        EXPECT_FALSE((*tree)[u"discover.tutorials.createFirstLearns.0"].isNull());
    }
}

// An argument name a key does not take is a caller's error in every language.
TEST(LanguagesTest, ArgumentsAreCheckedByName)
{
    for (AppLocale locale : kAppLocales) {
        const Translations* tree = treeOf(locale);
        if (!tree)
            continue;
        const TextValue value = (*tree)[u"general.nSecondsAgo"];
        // The wrong name fails even though the number of arguments is right.
        EXPECT_THROW(value({ { "count", 5 } }), ArgumentError);
        // A surplus argument is refused although the one the key needs is present.
        EXPECT_THROW(value({ { "n", 5 }, { "count", 5 } }), ArgumentError);
        // A missing argument throws as well and does not leave a gap in the text.
        EXPECT_THROW(value({}), ArgumentError);
        // The correct call shows that the three errors above come from the names and not from the
        // key.
        EXPECT_FALSE(value({ { "n", 5 } }).isEmpty());
    }
}

// Runs language changes on a virtual clock, so they finish when a test advances it and not after
// real waiting. LocaleSettings::instance() is shared by the whole process, so each test has to
// leave it in English.
class CurrentLanguageTest : public ::testing::Test {
protected:
    void SetUp() override { registerBuiltInLanguages(); }
    void TearDown() override
    {
        // English is set again for whatever test runs next. The clock is then advanced while it is
        // still alive, because TearDown runs before the fixture's members are destroyed and work
        // left in the queue would not get its turn.
        LocaleSettings::instance().setLocale(AppLocale::en);
        m_clock.advance(Scheduler::Milliseconds(1));
    }
    void switchTo(AppLocale locale)
    {
        // The task is kept so that its completion can be checked after the clock has moved.
        const Task<AppLocale> done = LocaleSettings::instance().setLocale(locale);
        m_clock.advance(Scheduler::Milliseconds(1));
        // A failed assertion returns from this helper only, and the calling test goes on with its
        // next line.
        ASSERT_TRUE(done.isReady());
    }

    // Declared before m_useClock, which refers to it: members are destroyed in reverse order, so
    // the scheduler stops being the current one before it goes away.
    VirtualScheduler m_clock;
    ScopedCurrentScheduler m_useClock { m_clock };
};

TEST_F(CurrentLanguageTest, TranslationOrNullReadsTheCurrentLanguage)
{
    // Checked before switching, since the expected German text exists only if the language is in
    // the build.
    if (!builtInTable(AppLocale::de))
        GTEST_SKIP() << "German is not built in";
    switchTo(AppLocale::de);
    EXPECT_EQ(t().locale(), AppLocale::de);
    EXPECT_EQ(translationOrNull(u"defaults.rugby.strategies.basicAttack.name"),
        QStringLiteral("Einfacher Angriff"));
    // This key exists but takes an argument, so there is no finished text to return and the answer
    // is the same as for an unknown key.
    EXPECT_EQ(translationOrNull(u"general.nSecondsAgo"), std::nullopt);
    // A path that is right up to its last parts gives nothing, with no fallback to a neighbouring
    // entry.
    EXPECT_EQ(translationOrNull(u"defaults.rugby.strategies.noSuchEntry.name"), std::nullopt);
    EXPECT_EQ(translationOrNull(u"general"), std::nullopt);
}

TEST_F(CurrentLanguageTest, DeviceLanguagesPickTheTree)
{
    // Captured by reference, so a new list takes effect at the next query. It is declared before
    // the settings object so that it outlives the callback that reads it.
    QStringList device;
    // A separate object and not the shared instance, so the changes made here do not reach t().
    LocaleSettings settings([&] { return device; });
    // The first tag with a supported language wins and its region is ignored: "fr-CA" gives
    // French, "it-IT" is passed over in favour of "de-DE", and "en-US" stays ahead of the German
    // tag behind it.
    const std::pair<QStringList, AppLocale> cases[] = {
        { { "fr-CA", "de-DE" }, AppLocale::fr },
        { { "it-IT", "de-DE" }, AppLocale::de },
        { { "en-US", "de-DE" }, AppLocale::en },
    };
    for (const auto& [tags, expected] : cases) {
        device = tags;
        const Task<AppLocale> done = settings.useDeviceLocale();
        m_clock.advance(Scheduler::Milliseconds(1));
        // The result may be read only once the task is ready, so a task still waiting ends the
        // test here.
        ASSERT_TRUE(done.isReady());
        EXPECT_EQ(done.result(), expected);
        // The choice of language is checked in any build, but its tree can be compared only if
        // that language is built in.
        if (builtInTable(expected)) {
            EXPECT_EQ(settings.translations().locale(), expected);
        }
    }
    // A stored choice ends the following.
    const Task<AppLocale> chosen = settings.setLocale(AppLocale::de);
    // The device change arrives before the clock has moved on from the choice of German. By the
    // device list alone "fr-FR" would lead to French, so German at the end shows that the explicit
    // choice holds.
    settings.devicePreferredLocalesChanged({ "fr-FR" });
    m_clock.advance(Scheduler::Milliseconds(1));
    EXPECT_TRUE(chosen.isReady());
    EXPECT_EQ(settings.currentLocale(), AppLocale::de);
}

} // namespace
} // namespace velmora::i18n
