#pragma once

#include <QtGlobal>

#include <functional>
#include <utility>

// A panel of the window's stack that is built the first time anything reaches
// it: the start builds only what the first screen shows. It reads as the
// panel's pointer ("Panel6->Enter()", "connect(Panel6, ...)"), so no caller
// can reach a control before it exists.
template <class TPanel>
class TLazyPanel
{
public:
    explicit TLazyPanel(std::function<TPanel *()> build) : build_(std::move(build)) {}
    TLazyPanel(const TLazyPanel &) = delete;
    TLazyPanel &operator=(const TLazyPanel &) = delete;

    TPanel *get() const
    {
        if (!panel_) {
            // The build works on its own new panel; reaching this one from
            // inside it would build a second.
            Q_ASSERT(!building_);
            building_ = true;
            panel_ = build_();
            building_ = false;
        }
        return panel_;
    }
    TPanel *operator->() const { return get(); }
    operator TPanel *() const { return get(); }
    bool IsBuilt() const { return panel_ != nullptr; }

private:
    std::function<TPanel *()> build_;
    mutable TPanel *panel_ = nullptr;
    mutable bool building_ = false;
};
