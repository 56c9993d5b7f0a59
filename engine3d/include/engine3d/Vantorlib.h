// Vantorlib: a sector-based 3D engine with a flat C interface.
//
// A host loads the library, calls vntr_init with its own 8-bit frame buffer and a 768-byte
// palette (256 x red, green, blue, 0 to 63 each), builds or loads a level, loads pictures,
// registers up to three callbacks and then, frame by frame, moves actors and calls
// vntr_render, which draws into the host's frame buffer. vntr_cleanup ends the engine.
//
// Calling convention: the exports were stdcall on 32-bit Windows. On x86-64 Linux there is a
// single C calling convention, so VNTR_CALL expands to nothing and every export and callback
// is a plain extern "C" function.
//
// Results: integer results are 0 for success and -1 or -2 for the failures each export lists;
// exports that return a record pointer return null for a slot outside its table or an empty
// slot. Floats are 32-bit; angles are integers, 1,024 to a full turn, 0 along +x, 256 along +y.
// Names are at most 8 characters (a longer one is cut). Every pointer handed out points into
// the engine's own storage: the host may read it, may write the fields documented as host
// fields, and never frees it.
//
// Record layout on x86-64 (LP64): every int, unsigned and float field is 4 bytes, every
// pointer 8 bytes, fields in the order declared. Where a pointer would fall on an offset that
// is not a multiple of 8 an explicit 4-byte `pad` field is declared, so the layout is natural
// alignment with no hidden padding; the offsets are checked by static_asserts at the end.
#ifndef ENGINE3D_VANTORLIB_H
#define ENGINE3D_VANTORLIB_H

#include <stdint.h>

#define VNTR_CALL

#ifdef __cplusplus
extern "C" {
#endif

/* ---- world records ---------------------------------------------------------------------- */

typedef struct VertexRecord {       /* 32 bytes */
  float x, y;                       /* 0, 4: position */
  float viewOffsetX, viewOffsetY;   /* 8, 12: position minus the viewer's (view render) */
  float viewDepth, viewLateral;     /* 16, 20: position in view space (view render) */
  float storedX, storedY;           /* 24, 28: copy made when set; -999999.0 marks a free slot */
} VertexRecord;

struct LineRecord;

typedef struct SectorRecord {       /* 112 bytes */
  int index;                        /* 0: its own slot */
  int floorFlat;                    /* 4: flat slot; 255 = sky */
  int ceilingFlat;                  /* 8: flat slot; 255 = sky */
  int initialFloorFlat;             /* 12 */
  float floorHeight;                /* 16 */
  float ceilingHeight;              /* 20 */
  int reservedA;                    /* 24 */
  float floorOffset;                /* 28: added to the floor height where actors stand */
  int flags;                        /* 32: 0x02 cloud ceiling, 0x04 rain, 0x08 noise, 0x40 alternate shading */
  int ceilingScrollU, ceilingScrollV, floorScrollU, floorScrollV;     /* 36..48 */
  int ceilingOffsetU, ceilingOffsetV, floorOffsetU, floorOffsetV;     /* 52..64 */
  int light;                        /* 68: 0 to 31, added to the distance shade level */
  int reservedB;                    /* 72 */
  int hostFlags;                    /* 76: 0x400 = call the sector callback on entry (host sets it) */
  int reservedC;                    /* 80 */
  int pad0;                         /* 84: alignment of the pointers below */
  struct LineRecord* firstLine;     /* 88 */
  struct LineRecord* lastLine;      /* 96 */
  int reservedD;                    /* 104 */
  int pad1;                         /* 108 */
} SectorRecord;

/* Line flags */
enum {
  VNTR_LINE_SOLID = 0x0001,         /* one-sided wall */
  VNTR_LINE_TRIGGER = 0x0002,       /* specials run when crossed */
  VNTR_LINE_NOUPPER = 0x0008,       /* ceiling continues down to the opening */
  VNTR_LINE_NOMAP = 0x0010,         /* not drawn on the automap */
  VNTR_LINE_SEEN = 0x0020,          /* set by the renderer once any column was drawn */
  VNTR_LINE_OPENTOP = 0x0040,       /* ceiling part and upper wall left open */
  VNTR_LINE_SEETHROUGH = 0x0080,    /* see-through middle texture */
  VNTR_LINE_BLOCKS = 0x0200,        /* blocks movement */
  VNTR_LINE_HIDDEN = 0x1000,        /* never drawn */
  VNTR_LINE_BACKSIDE = 0x8000       /* back side created from a two-sided line */
};

typedef struct LineRecord {         /* 168 bytes */
  int vertex1, vertex2;             /* 0, 4: the sector lies on the left from vertex 1 to 2 */
  float x1, y1, x2, y2;             /* 8..20 */
  float dx, dy;                     /* 24, 28: x1 - x2, y1 - y2 */
  float viewDepth1, viewLateral1, viewDepth2, viewLateral2;   /* 32..44 */
  float ux, uy;                     /* 48, 52: unit direction from vertex 1 to vertex 2 */
  float length;                     /* 56: 0.01 when the end points coincide */
  float viewDistance;               /* 60: squared distance of vertex 1 from the viewer */
  int reserved1[6];                 /* 64..84 */
  int frontSector, backSector;      /* 88, 92: back = front for a one-sided line */
  int middleTexture;                /* 96: 255 = sky */
  unsigned flags;                   /* 100 */
  int id;                           /* 104: shared by both sides; actor slot for actor lines */
  unsigned special;                 /* 108 */
  int specialA, specialB, specialC, specialD;  /* 112..124 */
  int alternateTexture;             /* 128 */
  int upperTexture, lowerTexture;   /* 132, 136 */
  int kind;                         /* 140: 0 map line, 1 actor outline, 2 sprite line */
  int firstColumn, lastColumn;      /* 144, 148 */
  struct LineRecord* next;          /* 152 */
  int reserved2;                    /* 160 */
  int pad;                          /* 164 */
} LineRecord;

/* Actor flags */
enum {
  VNTR_ACTOR_FULLBRIGHT = 0x0001,
  VNTR_ACTOR_PASSABLE = 0x0004,
  VNTR_ACTOR_HANGS = 0x0800,
  VNTR_ACTOR_INVISIBLE = 0x2000,
  VNTR_ACTOR_OUTLINE = 0x4000
};

typedef struct ActorRecord {        /* 136 bytes */
  unsigned flags;                   /* 0 */
  float x, y;                       /* 4, 8 */
  float top;                        /* 12 */
  float eye;                        /* 16: top - height/2 */
  float height;                     /* 20 */
  float spriteOffset;               /* 24: host field */
  float radius;                     /* 28 */
  int angle;                        /* 32 */
  int type;                         /* 36 */
  int sector;                       /* 40 */
  int frame;                        /* 44 */
  float verticalSpeed;              /* 48 */
  int reserved1;                    /* 52 */
  float hostWord1;                  /* 56 */
  int hostWord2, hostWord3, hostWord4, hostWord5;  /* 60..72 */
  int inUse;                        /* 76 */
  int reserved2[8];                 /* 80..108 */
  int spin;                         /* 112 */
  int frames;                       /* 116 */
  int number;                       /* 120 */
  int reserved3;                    /* 124 */
  LineRecord* spriteLine;           /* 128 */
} ActorRecord;

typedef struct ActorTypeRecord {    /* 2,312 bytes */
  int directions;
  int frames;
  int bitmaps[16][36];              /* texture slots; +1,024 = mirrored */
} ActorTypeRecord;

/* ---- picture records -------------------------------------------------------------------- */

typedef struct BitmapRecord {       /* 40 bytes */
  unsigned char* pixels;            /* 0: width x height bytes, column after column */
  int width, height;                /* 8, 12 */
  int reserved1[2];                 /* 16, 20 */
  int widthMinus1, heightMinus1;    /* 24, 28 */
  int reserved2;                    /* 32 */
  int pad;                          /* 36 */
} BitmapRecord;

typedef struct PatchRecord {        /* 32 bytes */
  int column, row;                  /* 0, 4: where its top left pixel lands in the texture */
  int width, height;                /* 8, 12 */
  unsigned char* pixels;            /* 16: the bitmap's column-major pixels (shared) */
  int bitmap;                       /* 24: bitmap slot (0 for patches read from meta.bin) */
  int pad;                          /* 28 */
} PatchRecord;

typedef struct TextureRecord {      /* 544 bytes */
  int height, width;                /* 0, 4 */
  int patchCount;                   /* 8 */
  int heightMinus1, widthMinus1;    /* 12, 16 */
  int slot;                         /* 20 */
  float heightF, widthF;            /* 24, 28 */
  PatchRecord* patches[64];         /* 32 */
} TextureRecord;

typedef struct FlatRecord {         /* 40 bytes */
  unsigned char* pixels;            /* 0: the slot's tile in the flat atlas (rows 256 bytes apart) */
  int reserved1[4];                 /* 8..20 */
  unsigned mask;                    /* 24: (size - 1) in both low bytes */
  int reserved2[2];                 /* 28, 32 */
  int pad;                          /* 36 */
} FlatRecord;

/* ---- callbacks -------------------------------------------------------------------------- */

/* Called from inside vntr_moveactor on the host's thread; a callback calls no export.
   A nonzero result of the line or actor callback ends the handling of that step's crossings;
   the sector callback's result is ignored. */
typedef int (VNTR_CALL *VntrLineCallback)(ActorRecord* mover, LineRecord* line);
typedef int (VNTR_CALL *VntrSectorCallback)(ActorRecord* mover, SectorRecord* sector);
typedef int (VNTR_CALL *VntrActorCallback)(ActorRecord* mover, ActorRecord* other);

/* ---- lifecycle and frame ---------------------------------------------------------------- */

int VNTR_CALL vntr_init(int width, int height, int pitch, int bottomUp, unsigned char* frame,
                        const unsigned char* palette);
int VNTR_CALL vntr_resize(int width, int height, unsigned char* frame, int pitch);
int VNTR_CALL vntr_render(int mode, int horizonOffset);
int VNTR_CALL vntr_cleanup(void);
uint32_t VNTR_CALL vntr_gettime(void);
int VNTR_CALL vntr_gettimediff(int later, int earlier);
void* VNTR_CALL vntr_cvtpointer(void* pointer);
VntrLineCallback VNTR_CALL vntr_setlinecallback(VntrLineCallback callback);
VntrSectorCallback VNTR_CALL vntr_setsectcallback(VntrSectorCallback callback);
VntrActorCallback VNTR_CALL vntr_setactorcallback(VntrActorCallback callback);

/* Exports that only return. */
int VNTR_CALL vntr_savelevel(const char* path);
void VNTR_CALL vntr_deletelinefromsector(int sector, LineRecord* line);
int VNTR_CALL vntr_raisesectorfloor(int a, int b, int c);
int VNTR_CALL vntr_raisesectorceiling(int a, int b, int c);
int VNTR_CALL vntr_teleportactor(void);
int VNTR_CALL vntr_spawnmissile(void);

/* ---- world building and queries --------------------------------------------------------- */

int VNTR_CALL vntr_initlevel(void);
int VNTR_CALL vntr_addvertex(int slot, float x, float y);
int VNTR_CALL vntr_insertvertex(float x, float y);
VertexRecord* VNTR_CALL vntr_getvertex(int slot);
SectorRecord* VNTR_CALL vntr_addsector(int slot, int floorFlat, int ceilingFlat, float floorHeight,
                                       float ceilingHeight);
SectorRecord* VNTR_CALL vntr_getsector(int slot);
void VNTR_CALL vntr_deletesector(int slot);
void VNTR_CALL vntr_fixupsector(int slot);
LineRecord* VNTR_CALL vntr_addline(int sector, int vertex1, int vertex2, int texture);
void VNTR_CALL vntr_fixline(LineRecord* line);
void VNTR_CALL vntr_fixuplines(void);
int VNTR_CALL vntr_findsector(float x, float y);
ActorRecord* VNTR_CALL vntr_addactor(int slot, int type, float x, float y, float top, int sector);
ActorRecord* VNTR_CALL vntr_getactor(int slot);
SectorRecord* VNTR_CALL vntr_fixactor(ActorRecord* actor);
void VNTR_CALL vntr_fixupactors(void);
SectorRecord* VNTR_CALL vntr_updateactorinfo(int slot, float x, float y, float top, int angle,
                                             int sector, int frame);
int VNTR_CALL vntr_positionactor(int slot, float x, float y, float ignored, int angle);
int VNTR_CALL vntr_povactor(int slot);
int VNTR_CALL vntr_addtypeinfo(int type, int frames, int directions, const char* name);
int VNTR_CALL vntr_addtypedata(int type, int frame, int direction, int bitmap, int mirror);
int VNTR_CALL vntr_gettypedata(int type, int frame, int direction);
int VNTR_CALL vntr_gettypedirs(int type);
int VNTR_CALL vntr_gettypeframes(int type);
const char* VNTR_CALL vntr_gettypename(int type);

/* ---- level files ------------------------------------------------------------------------ */

/* Replaces the level with one level of a game level file; 0 when imported, -1 when the file
   cannot be read or the level is not in it, -2 when the level's data does not fit. */
int VNTR_CALL vntr_importwad(const char* path, const char* level);
/* 1 when the whole saved level was read; 0 when it could not be opened or ended early; -2 when
   a count, slot or vertex number in it does not fit the engine (the current level is kept). */
int VNTR_CALL vntr_loadlevel(const char* path);
/* Reads "meta.bin" and "flats.asc" from the current folder (the argument is not used): 0, or
   -2 when entries were refused (logged to "debug.out" and skipped). */
int VNTR_CALL vntr_autoload(const char* folder);

/* ---- bitmaps, textures, flats ----------------------------------------------------------- */

int VNTR_CALL vntr_addbitmap(int slot, int width, int height, int stride, int bytesPerPixel,
                             const unsigned char* pixels, const char* name);
unsigned char* VNTR_CALL vntr_getbitmap(int slot);
int VNTR_CALL vntr_getbitmapwidth(int slot);
int VNTR_CALL vntr_getbitmapheight(int slot);
const char* VNTR_CALL vntr_getbitmapname(int slot);
int VNTR_CALL vntr_createtexture(int slot, int width, int height, const char* name);
void VNTR_CALL vntr_deletetexture(int slot);
int VNTR_CALL vntr_addpatch(int texture, int bitmap, int column, int row);
int VNTR_CALL vntr_modifypatch(int texture, int patch, int column, int row);
unsigned char* VNTR_CALL vntr_gettexture(int slot);
TextureRecord* VNTR_CALL vntr_getmetatexture(int slot);
int VNTR_CALL vntr_gettexturewidth(int slot);
int VNTR_CALL vntr_gettextureheight(int slot);
const char* VNTR_CALL vntr_gettexturename(int slot);
void VNTR_CALL vntr_flushtexturecache(void);
int VNTR_CALL vntr_createflat(int slot, int size, int ignored, const unsigned char* pixels,
                              const char* name);
unsigned char* VNTR_CALL vntr_getflat(int slot);
int VNTR_CALL vntr_getflatwidth(int slot);
const char* VNTR_CALL vntr_getflatname(int slot);

/* ---- palette and shading ---------------------------------------------------------------- */

void VNTR_CALL vntr_assignpalette(const unsigned char* palette);
void VNTR_CALL vntr_normalshade(int red, int green, int blue, int distance);
void VNTR_CALL vntr_alternateshade(int red, int green, int blue, int distance);
int VNTR_CALL vntr_getclosestcolor(int red, int green, int blue);

/* ---- movement --------------------------------------------------------------------------- */

int VNTR_CALL vntr_moveactor(int slot, float distance);
int VNTR_CALL vntr_spinactor(int slot, int spin);
void VNTR_CALL vntr_checkactor(int slot);
float VNTR_CALL vntr_movex(float x, int angle, float distance);
float VNTR_CALL vntr_movey(float y, int angle, float distance);

/* ---- automap and angles ----------------------------------------------------------------- */

int VNTR_CALL vntr_mapzoomlevel(int zoom);
int VNTR_CALL vntr_mapcolors(int solid, int other, int arrow);
int VNTR_CALL vntr_fixangle(int angle);
int VNTR_CALL vntr_getangle(float x, float y);

/* ---- platform hook (not part of the engine's exported families) ------------------------- */

/* The engine's notice box. By default a notice is recorded (vantor_lastnotice) and written
   to stderr; it never blocks. A host with a window layer installs a hook that shows the text
   in a system-modal message box titled "Notice!" with an OK button. Null restores the
   default. Returns the previous hook. */
typedef void (*VantorNoticeHook)(const char* caption, const char* text);
VantorNoticeHook vantor_setnoticehook(VantorNoticeHook hook);
/* The text of the last notice shown (empty when none). */
const char* vantor_lastnotice(void);

#ifdef __cplusplus
}  /* extern "C" */

#include <cstddef>
static_assert(sizeof(VertexRecord) == 32);
static_assert(offsetof(SectorRecord, firstLine) == 88 && sizeof(SectorRecord) == 112);
static_assert(offsetof(LineRecord, frontSector) == 88 && offsetof(LineRecord, next) == 152 &&
              sizeof(LineRecord) == 168);
static_assert(offsetof(ActorRecord, inUse) == 76 && offsetof(ActorRecord, spriteLine) == 128 &&
              sizeof(ActorRecord) == 136);
static_assert(sizeof(BitmapRecord) == 40 && sizeof(PatchRecord) == 32);
static_assert(offsetof(TextureRecord, patches) == 32 && sizeof(FlatRecord) == 40);
#endif

#endif
