# Place demo: follows a three-point joint path to the fixture and sets the part down.
# Its teach file "place" is still in the older layout.
from kovateach import KovaTeach

tv = KovaTeach()
fixture = tv.TPosition()
path = tv.TJoint(3)

if __name__ == "__main__":
    print("fixture %s" % fixture.pos)
    for n, point in enumerate(path):
        print("path[%d] %s" % (n, point.jnt))
