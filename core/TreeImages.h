#pragma once
// Pictures of the image list TemplatesTreeImages that the trees' nodes name: the element kinds (0 to 20) by
// their ReportObjectCode, the reference icons (21 to 41), and the three pictures after them.
inline constexpr int DocumentImage = 5;
inline constexpr int ProcessImage = 10;
inline constexpr int FunctionImage = 20;
inline constexpr int NoCategoryImage = 42;
inline constexpr int CategoryFolderImage = 43;
inline constexpr int RoleGroupImage = 44;
