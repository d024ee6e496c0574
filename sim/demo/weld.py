# Weld demo: a four-point seam with a probe point; its teach file "weld" does not exist yet,
# the teach preprocessor creates it when the program is first opened on the pendant.
from kovateach import KovaTeach

tv = KovaTeach()
seam = tv.TPosition(4)
probe = tv.TPosition(1)
park = tv.TJoint()

if __name__ == "__main__":
    for n, point in enumerate(seam):
        print("seam[%d] %s" % (n, point.pos))
    print("probe %s" % probe[0].pos)
    print("park %s" % park.jnt)
