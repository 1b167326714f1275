#include "report/PreparedPage.h"

namespace qm::report {

PagePrimitive PagePrimitive::makeText(const QRectF& rect, const QString& text, const PageFont& font)
{
    PagePrimitive p;
    p.kind = Kind::Text;
    p.rect = rect;
    p.text = text;
    p.font = font;
    return p;
}

PagePrimitive PagePrimitive::makeLine(const QPointF& from, const QPointF& to, const PagePen& pen)
{
    PagePrimitive p;
    p.kind = Kind::Line;
    p.rect = QRectF(from, to); // not normalised: the direction is the line's
    p.pen = pen;
    return p;
}

PagePrimitive PagePrimitive::makeRect(const QRectF& rect, const PagePen& pen, const QColor& fill)
{
    PagePrimitive p;
    p.kind = Kind::Rect;
    p.rect = rect;
    p.pen = pen;
    p.fill = fill;
    return p;
}

PagePrimitive PagePrimitive::makePicture(const QRectF& rect, const QImage& image, PictureScaling scaling)
{
    PagePrimitive p;
    p.kind = Kind::Picture;
    p.rect = rect;
    p.image = image;
    p.scaling = scaling;
    return p;
}

} // namespace qm::report
