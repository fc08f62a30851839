// The header variables of R14 and 2000, read in their order to the end; only what the walk
// needs is kept.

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
void skip_space(Reader& in, bool r14) {
  skip_points(in, 3);
  in.RD2();
  in.RD2();
  in.BD();
  skip_points(in, 3);
  in.H();
  if (r14) return;
  in.H();   // UCSORTHOREF
  in.BS();  // UCSORTHOVIEW
  in.H();   // UCSBASE
  skip_points(in, 6);
}

std::uint64_t handle(Reader& in) { return in.H().value; }

}  // namespace

Read<HeaderVars> read_header_vars(Reader& in, bool r14) {
  HeaderVars vars;
  skip_doubles(in, 4);
  for (int i = 0; i < 4; ++i) in.TV();
  in.BL();
  in.BL();
  if (r14) in.BS();
  in.H();  // the current viewport entity header
  // DIMASO, DIMSHO, (DIMSAV), PLINEGEN, ORTHOMODE, REGENMODE, FILLMODE, QTEXTMODE, PSLTSCALE,
  // LIMCHECK, (BLIPMODE), USRTIMER, SKPOLY, ANGDIR, SPLFRAME, (ATTREQ, ATTDIA), MIRRTEXT,
  // WORLDVIEW, (WIREFRAME), TILEMODE, PLIMCHECK, VISRETAIN, (DELOBJ), DISPSILH, PELLIPSE;
  // the ones in brackets are R14's only.
  skip_bits(in, r14 ? 26 : 20);
  // PROXYGRAPHICS, (DRAGMODE), TREEDEPTH, LUNITS, LUPREC, AUNITS, AUPREC, (OSMODE), ATTMODE,
  // (COORDS), PDMODE, (PICKSTYLE), USERI1-5, SPLINESEGS, SURFU, SURFV, SURFTYPE, SURFTAB1,
  // SURFTAB2, SPLINETYPE, SHADEDGE, SHADEDIF, UNITMODE, MAXACTVP, ISOLINES, CMLJUST, TEXTQLTY.
  skip_shorts(in, r14 ? 31 : 27);
  // LTSCALE, TEXTSIZE, TRACEWID, SKETCHINC, FILLETRAD, THICKNESS, ANGBASE, PDSIZE, PLINEWID,
  // USERR1-5, CHAMFERA-D, FACETRES, CMLSCALE, CELTSCALE.
  skip_doubles(in, 21);
  in.TV();  // MENUNAME
  for (int i = 0; i < 8; ++i) in.BL();  // TDCREATE, TDUPDATE, TDINDWG, TDUSRTIMER
  in.CMC();  // CECOLOR
  in.H();    // HANDSEED
  for (int i = 0; i < 5; ++i) in.H();  // CLAYER, TEXTSTYLE, CELTYPE, DIMSTYLE, CMLSTYLE
  if (!r14) in.BD();  // PSVPSCALE
  skip_space(in, r14);  // paper space
  skip_space(in, r14);  // model space
  if (!r14) {
    in.TV();  // DIMPOST
    in.TV();  // DIMAPOST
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
  if (!r14) {
    skip_bits(in, 6);    // DIMTOL, DIMLIM, DIMTIH, DIMTOH, DIMSE1, DIMSE2
    skip_shorts(in, 3);  // DIMTAD, DIMZIN, DIMAZIN
  }
  skip_doubles(in, 8);  // DIMTXT ... DIMGAP
  if (r14) {
    for (int i = 0; i < 5; ++i) in.TV();  // DIMPOST, DIMAPOST, DIMBLK, DIMBLK1, DIMBLK2
  } else {
    in.BD();  // DIMALTRND
    in.B();   // DIMALT
    in.BS();  // DIMALTD
    skip_bits(in, 4);  // DIMTOFL, DIMSAH, DIMTIX, DIMSOXD
  }
  for (int i = 0; i < 3; ++i) in.CMC();  // DIMCLRD, DIMCLRE, DIMCLRT
  if (!r14) {
    skip_shorts(in, 11);  // DIMADEC ... DIMJUST
    skip_bits(in, 2);     // DIMSD1, DIMSD2
    skip_shorts(in, 4);   // DIMTOLJ, DIMTZIN, DIMALTZ, DIMALTTZ
    in.B();               // DIMUPT
    in.BS();              // DIMATFIT
    for (int i = 0; i < 5; ++i) in.H();  // DIMTXSTY, DIMLDRBLK, DIMBLK, DIMBLK1, DIMBLK2
    skip_shorts(in, 2);                  // DIMLWD, DIMLWE
  }
  vars.block_control = handle(in);
  vars.layer_control = handle(in);
  vars.style_control = handle(in);
  vars.line_type_control = handle(in);
  vars.view_control = handle(in);
  vars.ucs_control = handle(in);
  vars.viewport_control = handle(in);
  vars.application_control = handle(in);
  vars.dimension_style_control = handle(in);
  vars.viewport_entity_control = handle(in);
  vars.group_dictionary = handle(in);
  vars.multi_line_style_dictionary = handle(in);
  vars.named_objects_dictionary = handle(in);
  if (!r14) {
    skip_shorts(in, 2);  // TSTACKALIGN, TSTACKSIZE
    in.TV();             // HYPERLINKBASE
    in.TV();             // STYLESHEET
    for (int i = 0; i < 3; ++i) in.H();  // the layout, plot setting and plot style dictionaries
    in.BL();                             // the flags of CELWEIGHT, ENDCAPS, JOINSTYLE ...
    vars.insertion_units = static_cast<std::int16_t>(in.BS());
    if (in.BS() == 3) in.H();  // CEPSNTYPE, CPSNID
    in.TV();                   // FINGERPRINTGUID
    in.TV();                   // VERSIONGUID
  }
  vars.paper_space = handle(in);
  vars.model_space = handle(in);
  for (int i = 0; i < 3; ++i) in.H();  // the line types BYLAYER, BYBLOCK, CONTINUOUS
  skip_shorts(in, 4);
  if (!in.ok()) return failure(FailureKind::Truncated, "the header variables end too early");
  return vars;
}

}  // namespace kavrin_dwg::r2000
