/* allegro_peer.c
 * Allegro 4 from C, offscreen 32-bit bitmaps (no window), the peer of:
 *   W4  rotated 64 x 64 quads, polygon3d_f with POLYTYPE_ATEX_MASK (Allegro's mask colour
 *       in 32 bits is 0x00FF00FF, the same key as ours)
 *   W7  depth-buffered textured triangles, polygon3d_f with POLYTYPE_ATEX | POLYTYPE_ZBUF
 * Usage: allegro_peer w=W4|W7 [budget=seconds] [frame=path]
 */
#include <allegro.h>
#include <errno.h>

#include "bench_common.h"

/* State handed to the batch callbacks through their void pointer. Only the list for the chosen
   workload is filled, and zbuf stays null for W4, which is how prepare knows there is no depth to
   clear. */
typedef struct {
    BITMAP* frame;
    BITMAP* tex;
    ZBUFFER* zbuf;
    quad_corner* quads;
    bench_tri* tris;
    int count;
} peer_ctx;

static void prepare(void* p) {
    peer_ctx* c = p;
    clear_to_color(c->frame, (int)BACK_COLOUR);
    if (c->zbuf) clear_zbuffer(c->zbuf, 0.0f);  /* 1/z = 0: infinitely far */
}

static void w4_work(void* p) {
    peer_ctx* c = p;
    V3D_f v[4];
    /* polygon3d_f takes an array of vertex pointers. These point at v for the whole batch, so only
       the contents of v change from quad to quad. */
    V3D_f* vp[4] = {&v[0], &v[1], &v[2], &v[3]};
    for (int i = 0; i < c->count; i++) {
        for (int k = 0; k < 4; k++) {
            const quad_corner* q = &c->quads[i * 4 + k];
            /* Affine texturing steps u and v linearly across the screen, so z has no influence
               here and 1 is just a filler. The last field is the vertex colour, which this mode
               does not use. */
            v[k] = (V3D_f){(float)q->x, (float)q->y, 1.0f, (float)q->u, (float)q->v, 0};
        }
        polygon3d_f(c->frame, POLYTYPE_ATEX_MASK, c->tex, 4, vp);
    }
}

static void w7_work(void* p) {
    peer_ctx* c = p;
    V3D_f v[3];
    V3D_f* vp[3] = {&v[0], &v[1], &v[2]};
    for (int i = 0; i < c->count; i++) {
        const bench_tri* t = &c->tris[i];
        /* All three corners share one z, so a triangle has constant depth. The buffer holds 1/z
           and larger values win: z runs from 1 to 1000, giving 1 down to 0.001, always in front of
           the cleared 0. */
        for (int k = 0; k < 3; k++)
            v[k] = (V3D_f){(float)t->c[k].x, (float)t->c[k].y, (float)t->z,
                           (float)t->c[k].u, (float)t->c[k].v, 0};
        polygon3d_f(c->frame, POLYTYPE_ATEX | POLYTYPE_ZBUF, c->tex, 3, vp);
    }
}

static uint32_t check(void* p) {
    peer_ctx* c = p;
    /* The pitch in bytes is the distance between the first two row pointers, which assumes evenly
       spaced rows. */
    return frame_crc(c->frame->line[0], FRAME_W, FRAME_H,
                     (int)(c->frame->line[1] - c->frame->line[0]));
}

int main(int argc, char** argv) {
    const char* w = arg_value(argc, argv, "w", "");
    const double budget = bench_budget(argc, argv);
    const char* frame_path = arg_value(argc, argv, "frame", NULL);
    /* An unknown name gives 0 items, but the check below ends the program before the count is
       used. */
    const int items = batch_items(w);
    if (strcmp(w, "W4") != 0 && strcmp(w, "W7") != 0) {
        fprintf(stderr, "allegro_peer: unknown workload '%s' (W4, W7)\n", w);
        return 2;
    }
    /* Has to come before the other Allegro calls. SYSTEM_NONE starts the library without a display
       driver, which is enough for memory bitmaps. */
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        fprintf(stderr, "allegro_peer: install_allegro failed\n");
        return 1;
    }
    set_color_depth(32);
    /* Positional initialiser: the three NULLs are zbuf, quads and tris, so reordering the fields
       of peer_ctx means changing this line. */
    peer_ctx c = {create_bitmap_ex(32, FRAME_W, FRAME_H), create_bitmap_ex(32, TEX_SIZE, TEX_SIZE),
                  NULL, NULL, NULL, items};
    /* Allegro's 32-bit pixels are 0x00RRGGBB here (default shifts 16, 8, 0). */
    for (int y = 0; y < TEX_SIZE; y++)
        for (int x = 0; x < TEX_SIZE; x++) ((uint32_t*)c.tex->line[y])[x] = texel_at(x, y);
    printf("texture %08x\n", frame_crc(c.tex->line[0], TEX_SIZE, TEX_SIZE,
                                       (int)(c.tex->line[1] - c.tex->line[0])));
    batch_job job = {prepare, NULL, check, &c};
    if (strcmp(w, "W4") == 0) {
        c.quads = make_quads(items);
        job.work = w4_work;
    } else {
        c.tris = make_triangles(items);
        c.zbuf = create_zbuffer(c.frame);
        /* polygon3d_f takes no depth buffer argument; it uses the one made current here, so this
           must happen before the first W7 batch. */
        set_zbuffer(c.zbuf);
        job.work = w7_work;
    }
    /* The count given here is only printed; the work functions loop over c.count, which was set
       from the same value. */
    run_batches(&job, items, budget);
    /* Each batch starts from a cleared frame, so the dump shows the last batch alone. */
    if (frame_path)
        frame_dump(frame_path, c.frame->line[0], FRAME_W, FRAME_H,
                   (int)(c.frame->line[1] - c.frame->line[0]));
    return 0;
}
END_OF_MAIN()
