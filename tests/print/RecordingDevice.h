/*
 * A paint device and engine used in print tests to capture output instead of rendering it. The
 * device reports A4 metrics at a chosen DPI and hands its single engine to any painter. The engine
 * appends each text item and line, mapped through the last transform the painter sent, together
 * with the page number at the time of drawing. NewPage only increments that page counter, so tests
 * can check which page each item landed on.
 */
#pragma once

#include <QList>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>
#include <QTransform>

// A paint device that keeps what is drawn on it: every text item with its
// page and position, and every line. Pages advance through NewPage().
class TRecordingEngine : public QPaintEngine
{
public:
    // One drawn text item; position is in device coordinates after the engine's stored transform
    // has been applied.
    struct TText
    {
        int page;
        QPointF position;
        QString text;
    };
    struct TLine
    {
        int page;
        QLineF line;
    };

    // Claiming every feature makes the painter pass transforms through updateState instead of
    // applying them itself.
    TRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // The painter leaves transforms to an engine that claims every feature.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            transform = state.transform();
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    // Records the page current at draw time; the item's glyphs themselves are not kept.
    void drawTextItem(const QPointF &p, const QTextItem &item) override { texts.append({page, transform.map(p), item.text()}); }
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            this->lines.append({page, transform.map(lines[i])});
    }
    Type type() const override { return QPaintEngine::User; }

    // Starts at 0 and changes only through TRecordingDevice::NewPage.
    int page = 0;
    QTransform transform;
    QList<TText> texts;
    QList<TLine> lines;
};

class TRecordingDevice : public QPaintDevice
{
public:
    explicit TRecordingDevice(int dpi) : dpi_(dpi) {}
    // The engine is mutable because this const override must return a non-const pointer.
    QPaintEngine *paintEngine() const override { return &engine_; }
    TRecordingEngine &Engine() const { return engine_; }
    // Always succeeds; nothing is flushed, so items drawn before and after differ only in their
    // page number.
    bool NewPage()
    {
        ++engine_.page;
        return true;
    }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            // A4 width in pixels, e.g. at 96 dpi 210/25.4*96 ≈ 793.7 rounds to 794; the height at
            // 96 dpi rounds 1122.5 to 1123.
            return qRound(210 / 25.4 * dpi_);
        case PdmHeight:
            return qRound(297 / 25.4 * dpi_);
        case PdmWidthMM:
            return 210;
        case PdmHeightMM:
            return 297;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi_;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    int dpi_;
    // A single engine per device, so everything painted on one device ends up in the same lists.
    mutable TRecordingEngine engine_;
};
