#pragma once

#include "core/state/family.h"
#include "core/state/provider_container.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace velmora::state::internal {

// What the declarations share: a lifetime, one recipe (a builder function or a notifier
// factory) and overriding it. `Maker::make(core, key, lifetime, recipe)` makes an element.
template<typename Recipe, typename Maker> class RecipeBase : public DeclarationBase {
public:
    RecipeBase(Lifetime lifetime, Recipe recipe)
        : DeclarationBase(lifetime)
        , m_recipe(std::make_shared<const Recipe>(std::move(recipe)))
    {
    }

    // Makes the holders of this declaration from `recipe` instead, in the container given the
    // override.
    Override overrideWith(Recipe recipe) const
    {
        auto replacement = std::make_shared<const Recipe>(std::move(recipe));
        return Override(*this,
            [replacement, lifetime = lifetime()](ContainerCore& core, const ProviderKey& key) {
                return Maker::make(core, key, lifetime, replacement);
            });
    }

protected:
    std::unique_ptr<ElementBase> makeElement(ContainerCore& core, const ProviderKey& key) const
    {
        return Maker::make(core, key, lifetime(), m_recipe);
    }

private:
    std::shared_ptr<const Recipe> m_recipe;
};

// A single holder. `Element` is built from (core, key, lifetime, shared recipe).
template<typename Element>
class RecipeDeclaration : public RecipeBase<typename Element::Recipe, RecipeDeclaration<Element>> {
public:
    using Recipe = typename Element::Recipe;
    using State = typename Element::StateType;
    using RecipeBase<Recipe, RecipeDeclaration>::RecipeBase;

    ProviderKey key() const { return { this, nullptr }; }
    std::unique_ptr<ElementBase> createElement(ContainerCore& core, const ProviderKey& key) const
    {
        return this->makeElement(core, key);
    }

    static std::unique_ptr<ElementBase> make(ContainerCore& core, const ProviderKey& key,
        Lifetime lifetime, std::shared_ptr<const Recipe> recipe)
    {
        return std::make_unique<Element>(core, key, lifetime, std::move(recipe));
    }
};

// A family whose recipe also takes the argument: a builder (Ref&, const Arg&) or a notifier
// factory (const Arg&). Each member binds its argument, kept alive with the bound recipe.
template<typename Element, typename Arg, typename Hash, typename FamilyRecipe>
class RecipeFamily
    : public RecipeBase<FamilyRecipe, RecipeFamily<Element, Arg, Hash, FamilyRecipe>> {
public:
    using Recipe = FamilyRecipe;
    using State = typename Element::StateType;
    using Argument = Arg;
    using ArgumentBox = TypedArgument<Arg, Hash>;
    using RecipeBase<Recipe, RecipeFamily>::RecipeBase;

    std::unique_ptr<ElementBase> createMember(ContainerCore& core, const ProviderKey& key) const
    {
        return this->makeElement(core, key);
    }

    static std::unique_ptr<ElementBase> make(ContainerCore& core, const ProviderKey& key,
        Lifetime lifetime, std::shared_ptr<const Recipe> recipe)
    {
        auto box = std::static_pointer_cast<const ArgumentBox>(key.argument);
        typename Element::Recipe bound;
        if constexpr (std::is_invocable_v<const Recipe&, Ref&, const Arg&>) {
            bound = [recipe = std::move(recipe), box](
                        Ref& ref) { return (*recipe)(ref, box->value()); };
        } else {
            bound = [recipe = std::move(recipe), box] { return (*recipe)(box->value()); };
        }
        return std::make_unique<Element>(core, key, lifetime,
            std::make_shared<const typename Element::Recipe>(std::move(bound)));
    }
};

// Access to the notifier object of holders whose elements are `Element`.
template<typename Element> struct NotifierOf {
    using NotifierType = typename Element::NotifierType;
    static std::shared_ptr<NotifierType> notifierOf(ElementBase& element)
    {
        return static_cast<Element&>(element).notifier();
    }
};

} // namespace velmora::state::internal
