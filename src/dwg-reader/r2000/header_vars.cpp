// The header variables of every release, read in their order; only what the walk needs is
// kept. From 2007 on their texts and handles stand in streams of their own.

#include "file.hpp"

namespace kavrin_dwg::r2000 {
namespace {

using bits::Reader;

void skip_bits(Reader& in, int count) {
  for (int i = 0; i < count; ++i) in.B();
}
void skip_shorts(Reader& in, int count) {
  for (int i = 0; i < count; ++i) in.BS();
}
void skip_doubles(Reader& in, int count) {
  for (int i = 0; i < count; ++i) in.BD();
}
void skip_points(Reader& in, int count) {
  for (int i = 0; i < count; ++i) in.BD3();
}

// The values of one space: INSBASE, EXTMIN, EXTMAX, LIMMIN, LIMMAX, ELEVATION, UCSORG,
// UCSXDIR, UCSYDIR, UCSNAME; from 2000 on the orthographic UCS references and origins.
void skip_space(HeaderStreams in, bool r14) {
  skip_points(in.data, 3);
  in.data.RD2();
  in.data.RD2();
  in.data.BD();
  skip_points(in.data, 3);
  in.handles.H();
  if (r14) return;
  in.handles.H();  // UCSORTHOREF
  in.data.BS();    // UCSORTHOVIEW
  in.handles.H();  // UCSBASE
  skip_points(in.data, 6);
}

std::uint64_t handle(Reader& in) { return in.H().value; }

// A colour: R13 to 2000 a BS index; from 2004 on an index, an RGB value and a byte whose bits
// say whether a colour name and a book name follow.
void skip_color(HeaderStreams in, const File& file) {
  in.data.BS();
  if (!file.from(Release::R2004)) return;
  in.data.BL();
  const std::uint8_t names = in.data.RC();
  if (names & 1) file.text(in.data, in.strings);
  if (names & 2) file.text(in.data, in.strings);
}

}  // namespace

Read<HeaderVars> read_header_vars(HeaderStreams s, const File& file) {
  Reader& in = s.data;
  const bool r14 = file.r14();
  const auto text = [&] { return file.text(s.data, s.strings); };
  const auto skip_handles = [&](int count) {
    for (int i = 0; i < count; ++i) s.handles.H();
  };
  HeaderVars vars;
  if (file.from(Release::R2013)) in.BLL();  // REQUIREDVERSIONS
  skip_doubles(in, 4);
  for (int i = 0; i < 4; ++i) text();
  in.BL();
  in.BL();
  if (r14) in.BS();
  if (!file.from(Release::R2004)) s.handles.H();  // the current viewport entity header
  // DIMASO, DIMSHO, (DIMSAV), PLINEGEN, ORTHOMODE, REGENMODE, FILLMODE, QTEXTMODE, PSLTSCALE,
  // LIMCHECK, (BLIPMODE), [one of 2004], USRTIMER, SKPOLY, ANGDIR, SPLFRAME, (ATTREQ, ATTDIA),
  // MIRRTEXT, WORLDVIEW, (WIREFRAME), TILEMODE, PLIMCHECK, VISRETAIN, (DELOBJ), DISPSILH,
  // PELLIPSE; the ones in brackets are R14's only.
  skip_bits(in, r14 ? 26 : file.from(Release::R2004) ? 21 : 20);
  // PROXYGRAPHICS, (DRAGMODE), TREEDEPTH, LUNITS, LUPREC, AUNITS, AUPREC, (OSMODE), ATTMODE,
  // (COORDS), PDMODE, (PICKSTYLE), [three BL of 2004], USERI1-5, SPLINESEGS, SURFU, SURFV,
  // SURFTYPE, SURFTAB1, SURFTAB2, SPLINETYPE, SHADEDGE, SHADEDIF, UNITMODE, MAXACTVP,
  // ISOLINES, CMLJUST, TEXTQLTY.
  skip_shorts(in, r14 ? 12 : 8);
  if (file.from(Release::R2004))
    for (int i = 0; i < 3; ++i) in.BL();
  skip_shorts(in, 19);
  // LTSCALE, TEXTSIZE, TRACEWID, SKETCHINC, FILLETRAD, THICKNESS, ANGBASE, PDSIZE, PLINEWID,
  // USERR1-5, CHAMFERA-D, FACETRES, CMLSCALE, CELTSCALE.
  skip_doubles(in, 21);
  text();  // MENUNAME
  for (int i = 0; i < 4; ++i) in.BL();  // TDCREATE, TDUPDATE
  if (file.from(Release::R2004))
    for (int i = 0; i < 3; ++i) in.BL();
  for (int i = 0; i < 4; ++i) in.BL();  // TDINDWG, TDUSRTIMER
  skip_color(s, file);  // CECOLOR
  in.H();               // HANDSEED, in the data even where the handles have a stream
  skip_handles(3);      // CLAYER, TEXTSTYLE, CELTYPE
  if (file.from(Release::R2007)) skip_handles(1);  // CMATERIAL
  skip_handles(2);      // DIMSTYLE, CMLSTYLE
  if (!r14) in.BD();    // PSVPSCALE
  skip_space(s, r14);   // paper space
  skip_space(s, r14);   // model space
  if (!r14) {
    text();  // DIMPOST
    text();  // DIMAPOST
  }
  if (r14) {
    skip_bits(in, 11);  // DIMTOL ... DIMSOXD
    in.RC();            // DIMALTD
    in.RC();            // DIMZIN
    skip_bits(in, 2);   // DIMSD1, DIMSD2
    for (int i = 0; i < 3; ++i) in.RC();  // DIMTOLJ, DIMJUST, DIMFIT
    in.B();                               // DIMUPT
    for (int i = 0; i < 4; ++i) in.RC();  // DIMTZIN, DIMALTZ, DIMALTTZ, DIMTAD
    skip_shorts(in, 6);                   // DIMUNIT ... DIMALTTD
    in.H();                               // DIMTXSTY
  }
  skip_doubles(in, 9);  // DIMSCALE ... DIMTM
  if (file.from(Release::R2007)) {
    skip_doubles(in, 2);  // DIMFXL, DIMJOGANG
    in.BS();              // DIMTFILL
    skip_color(s, file);  // DIMTFILLCLR
  }
  if (!r14) {
    skip_bits(in, 6);    // DIMTOL, DIMLIM, DIMTIH, DIMTOH, DIMSE1, DIMSE2
    skip_shorts(in, 3);  // DIMTAD, DIMZIN, DIMAZIN
  }
  if (file.from(Release::R2007)) in.BS();  // DIMARCSYM
  skip_doubles(in, 8);  // DIMTXT ... DIMGAP
  if (r14) {
    for (int i = 0; i < 5; ++i) in.TV();  // DIMPOST, DIMAPOST, DIMBLK, DIMBLK1, DIMBLK2
  } else {
    in.BD();  // DIMALTRND
    in.B();   // DIMALT
    in.BS();  // DIMALTD
    skip_bits(in, 4);  // DIMTOFL, DIMSAH, DIMTIX, DIMSOXD
  }
  for (int i = 0; i < 3; ++i) skip_color(s, file);  // DIMCLRD, DIMCLRE, DIMCLRT
  if (!r14) {
    skip_shorts(in, 11);  // DIMADEC ... DIMJUST
    skip_bits(in, 2);     // DIMSD1, DIMSD2
    skip_shorts(in, 4);   // DIMTOLJ, DIMTZIN, DIMALTZ, DIMALTTZ
    in.B();               // DIMUPT
    in.BS();              // DIMATFIT
    if (file.from(Release::R2007)) in.B();  // DIMFXLON
    if (file.from(Release::R2010)) {
      in.B();   // DIMTXTDIRECTION
      in.BD();  // DIMALTMZF
      text();   // DIMALTMZS
      in.BD();  // DIMMZF
      text();   // DIMMZS
    }
    skip_handles(5);  // DIMTXSTY, DIMLDRBLK, DIMBLK, DIMBLK1, DIMBLK2
    if (file.from(Release::R2007)) skip_handles(3);  // DIMLTYPE, DIMLTEX1, DIMLTEX2
    skip_shorts(in, 2);  // DIMLWD, DIMLWE
  }
  Reader& h = s.handles;
  vars.block_control = handle(h);
  vars.layer_control = handle(h);
  vars.style_control = handle(h);
  vars.line_type_control = handle(h);
  vars.view_control = handle(h);
  vars.ucs_control = handle(h);
  vars.viewport_control = handle(h);
  vars.application_control = handle(h);
  vars.dimension_style_control = handle(h);
  if (!file.from(Release::R2004)) vars.viewport_entity_control = handle(h);
  vars.group_dictionary = handle(h);
  vars.multi_line_style_dictionary = handle(h);
  vars.named_objects_dictionary = handle(h);
  if (!r14) {
    skip_shorts(in, 2);  // TSTACKALIGN, TSTACKSIZE
    text();              // HYPERLINKBASE
    text();              // STYLESHEET
    skip_handles(3);     // the layout, plot setting and plot style dictionaries
    if (file.from(Release::R2004)) skip_handles(2);  // the material and colour dictionaries
    if (file.from(Release::R2007)) skip_handles(1);  // the visual style dictionary
    if (file.from(Release::R2013)) skip_handles(1);
    in.BL();  // the flags of CELWEIGHT, ENDCAPS, JOINSTYLE ...
    vars.insertion_units = static_cast<std::int16_t>(in.BS());
    if (in.BS() == 3) skip_handles(1);  // CEPSNTYPE, CPSNID
    text();                             // FINGERPRINTGUID
    text();                             // VERSIONGUID
  }
  if (file.from(Release::R2004)) {
    // SORTENTS, INDEXCTL, HIDETEXT, XCLIPFRAME, DIMASSOC, HALOGAP, OBSCUREDCOLOR,
    // INTERSECTIONCOLOR, OBSCUREDLTYPE, INTERSECTIONDISPLAY, PROJECTNAME.
    for (int i = 0; i < 6; ++i) in.RC();
    skip_shorts(in, 2);
    in.RC();
    in.RC();
    text();
  }
  vars.paper_space = handle(h);
  vars.model_space = handle(h);
  skip_handles(3);  // the line types BYLAYER, BYBLOCK, CONTINUOUS
  if (!file.from(Release::R2004)) skip_shorts(in, 4);
  if (!in.ok() || !s.strings.ok() || !h.ok())
    return failure(FailureKind::Truncated, "the header variables end too early");
  return vars;
}

}  // namespace kavrin_dwg::r2000
