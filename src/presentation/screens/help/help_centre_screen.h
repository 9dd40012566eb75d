#pragma once

#include "core/animation/animation_controller.h"
#include "core/async/task.h"
#include "presentation/widgets/common/help_button.h"
#include "presentation/widgets/holder_widget.h"
#include "presentation/widgets/kept_drawing.h"

#include <QFrame>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

class AppSearchField;
class EmptyState;
struct SupportDiagnostics;

// What a support mail tells about this installation: version, platform, role, language and
// whether an account is signed in. Ready once the role has loaded.
Task<SupportDiagnostics> describeSupport(state::ProviderContainer& container);

// Writing to support from `screen`: the diagnostics, then, when `screen` is still shown, the
// mail program or the address dialog.
Task<void> contactSupport(QWidget* screen, state::ProviderContainer& container);

// One question of the help centre: an outlined card with the icon, the question and its
// category; a press opens or closes the answer, and each opening records "help_faq_opened".
class FaqExpansionTile : public QFrame {
public:
    explicit FaqExpansionTile(const FAQItem& item, QWidget* parent = nullptr);

    const FAQItem& item() const { return m_item; }
    // Whether the question or the answer holds `lowered` (already lower-case).
    bool matches(const QString& lowered) const
    {
        return m_loweredQuestion.contains(lowered) || m_loweredAnswer.contains(lowered);
    }
    // New texts of the same question (after a language switch); the expansion stays.
    void setItem(const FAQItem& item);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QLabel* answerLabel() const { return m_answer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    FAQItem m_item;
    QColor m_surface;
    QColor m_outline;
    // Lower-cased once per language, not at every key of a search.
    QString m_loweredQuestion;
    QString m_loweredAnswer;
    QLabel* m_question;
    QLabel* m_category;
    QLabel* m_arrow;
    QLabel* m_answer;
    bool m_expanded = false;
    bool m_pressed = false;
    KeptDrawing m_drawing;
};

// The horizontally scrolling strip of category chips: "All", then one chip per category; the
// selected one wears a check mark and is scrolled into view, centred, over 200 ms.
class FaqCategoryChips : public QWidget {
public:
    FaqCategoryChips(std::vector<FaqCategory> categories, std::optional<FaqCategory> selected,
        std::function<void(std::optional<FaqCategory>)> onSelected, QWidget* parent = nullptr);

    void setSelected(std::optional<FaqCategory> selected);
    // Texts of the current language.
    void retranslate();
    QAbstractButton* chip(std::optional<FaqCategory> category) const;
    QScrollArea* strip() const { return m_scroll; }
    // Whether the selected chip lies wholly inside the strip's view.
    bool selectedChipInView() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scrollSelectedIntoView();
    void paintChips();

    std::vector<FaqCategory> m_categories;
    std::optional<FaqCategory> m_selected;
    std::function<void(std::optional<FaqCategory>)> m_onSelected;
    QScrollArea* m_scroll;
    std::vector<QAbstractButton*> m_chips; // "All" first
    AnimationController m_move { Scheduler::Milliseconds { 200 } };
    Subscription m_tick;
    int m_from = 0;
    int m_to = 0;
};

// "Still stuck?" (contact support) and "Watch the lessons" (pops back to the lessons, or opens
// the tutorial tab of discover).
class HelpSupportFooter : public QFrame {
public:
    HelpSupportFooter(state::ProviderContainer& container, routing::AppRouter& router,
        bool backToLessons, QWidget* parent = nullptr);
    void retranslate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_stuckTitle;
    QLabel* m_stuckAction;
    QLabel* m_lessonsTitle;
    QLabel* m_lessonsSubtitle;
    KeptDrawing m_drawing;
};

// The help centre at "/help-centre": the searchable questions and answers of the catalogue in
// seven categories, with the support footer. The question cards are built once per language
// and only shown or hidden by the search and the chips. UI thread.
class HelpCentreScreen : public HolderWidget {
public:
    HelpCentreScreen(state::ProviderContainer& container, routing::AppRouter& router,
        std::optional<FaqCategory> topic, std::optional<QString> initialQuery, bool backToLessons,
        QWidget* parent = nullptr);
    ~HelpCentreScreen() override;

    // The category of the route's "topic" value; none for any other value.
    static std::optional<FaqCategory> topicFrom(const std::optional<QString>& text);

    QString query() const { return m_query; }
    std::optional<FaqCategory> category() const { return m_category; }
    // The shown entries, in catalogue order.
    std::vector<FaqQuestion> shownQuestions() const;
    AppSearchField* searchField() const { return m_search; }
    FaqCategoryChips* chips() const { return m_chips; }
    FaqExpansionTile* tile(FaqQuestion question) const;
    bool showsEmptyState() const;
    HelpSupportFooter* footer() const { return m_footer; }

    void setQuery(const QString& text);
    void selectCategory(std::optional<FaqCategory> category);

    static void registerRoute();

protected:
    void rebuild() override;

private:
    void buildItems();
    void applyFilter();

    routing::AppRouter* m_router;
    QString m_query;
    std::optional<FaqCategory> m_category;
    std::vector<FAQItem> m_items;
    QString m_itemsLanguage;
    QLabel* m_title = nullptr;
    AppSearchField* m_search = nullptr;
    FaqCategoryChips* m_chips = nullptr;
    QVBoxLayout* m_list = nullptr;
    std::vector<FaqExpansionTile*> m_tiles;
    QWidget* m_empty = nullptr;
    EmptyState* m_emptyState = nullptr;
    HelpSupportFooter* m_footer = nullptr;
};

} // namespace velmora
